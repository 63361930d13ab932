#include "upload/UFtpReply.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t MaxQuotedLength = 120;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// "ddd" with a first digit 1 to 5, followed by the end of the line, a blank
// or (Dash allowed) a "-".
bool StartsReply(const std::string& Line, bool DashAllowed)
{
  if (Line.size() < 3 || Line[0] < '1' || Line[0] > '5' || !IsDigit(Line[1]) || !IsDigit(Line[2]))
    return false;
  return Line.size() == 3 || Line[3] == ' ' || (DashAllowed && Line[3] == '-');
}

int CodeOf(const std::string& Line) { return (Line[0] - '0') * 100 + (Line[1] - '0') * 10 + (Line[2] - '0'); }

constexpr char Mask[] = "****";

std::string Blanked(std::string_view Text)
{
  std::string Result(Text);
  for (char& C : Result)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F)
      C = ' ';
  return Result;
}

}  // namespace

std::string QuoteServerText(std::string_view Line, const std::string& Secret)
{
  // Control characters show as blanks; the secret is looked for as it would
  // show, so that a server cannot get it through by echoing a blank in it as
  // a tab. Masked before the cut, so that no part of the secret survives at
  // the end; the search goes on behind each mask, whatever the secret is
  // made of.
  std::string Result = Blanked(Line);
  const std::string Shown = Blanked(Secret);
  if (!Shown.empty())
    for (auto At = Result.find(Shown); At != std::string::npos; At = Result.find(Shown, At + sizeof Mask - 1))
      Result.replace(At, Shown.size(), Mask);
  Result.resize(std::min(Result.size(), MaxQuotedLength));
  return Result;
}

std::string TFtpReply::Text(const std::string& Secret) const { return QuoteServerText(FirstLine, Secret); }

std::size_t TFtpReplyReader::Feed(std::string_view Bytes)
{
  std::size_t Taken = 0;
  while (Taken < Bytes.size() && !FComplete) {
    if (FBytes == MaxReplyBytes)
      throw EFtpReplyError("The FTP server sent a reply longer than " + std::to_string(MaxReplyBytes / 1024) +
                               " KiB",
                           {});
    const char C = Bytes[Taken++];
    ++FBytes;
    if (C == '\n')
      EndLine();
    else
      FLine += C;
  }
  return Taken;
}

void TFtpReplyReader::EndLine()
{
  std::string Line = std::exchange(FLine, {});
  if (!Line.empty() && Line.back() == '\r')
    Line.pop_back();
  if (Line.empty())
    return;
  if (!FFirstLineDone) {
    if (!StartsReply(Line, true))
      throw EFtpReplyError("The FTP server sent an invalid reply", Line);
    FFirstLineDone = true;
    FReply.Code = CodeOf(Line);
    FComplete = Line.size() == 3 || Line[3] != '-';
    FReply.FirstLine = std::move(Line);
    return;
  }
  // Inside a multi-line reply any text may follow; only the same code with a
  // blank (or alone) ends it. The lines between are not kept.
  FComplete = StartsReply(Line, false) && CodeOf(Line) == FReply.Code;
}

TFtpReply TFtpReplyReader::Take()
{
  TFtpReply Result = std::move(FReply);
  *this = TFtpReplyReader();
  return Result;
}
