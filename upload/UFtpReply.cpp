#include "upload/UFtpReply.h"

#include "upload/UFtpError.h"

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

std::string Printable(const std::string& Text)
{
  std::string Result = Text.substr(0, MaxQuotedLength);
  for (char& C : Result)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F)
      C = ' ';
  return Result;
}

}  // namespace

std::string TFtpReply::Text() const { return Lines.empty() ? std::string() : Printable(Lines.front()); }

bool TFtpReplyReader::Feed(std::string Line)
{
  if (!Line.empty() && Line.back() == '\r')
    Line.pop_back();
  if (Line.empty())
    return false;
  if (FReply.Lines.empty()) {
    if (!StartsReply(Line, true))
      throw EFtpError("The FTP server sent an invalid reply: " + Printable(Line));
    FReply.Code = std::stoi(Line.substr(0, 3));
    FMultiLine = Line.size() > 3 && Line[3] == '-';
    FReply.Lines.push_back(std::move(Line));
    return !FMultiLine;
  }
  // Inside a multi-line reply any text may follow; only the same code with a
  // blank (or alone) ends it.
  const bool Last = StartsReply(Line, false) && std::stoi(Line.substr(0, 3)) == FReply.Code;
  FReply.Lines.push_back(std::move(Line));
  return Last;
}

TFtpReply TFtpReplyReader::Take()
{
  TFtpReply Result = std::move(FReply);
  FReply = TFtpReply();
  FMultiLine = false;
  return Result;
}
