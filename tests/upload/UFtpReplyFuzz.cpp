// libFuzzer target: bytes from an FTP server to the replies the client takes
// from them. The first four bytes make a four-digit password; the rest is the
// server's side of the control connection. It is fed to the reply reader
// whole, byte by byte, and in pieces cut where the input says, and each way
// must give the same replies and the same refusal. Every reply and every
// quote of a line must stay within the cap and must not show the password.
#include "upload/UFtpReply.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Fail(const char* What, const std::string& Detail)
{
  std::fprintf(stderr, "FTP reply fuzz: %s: %s\n", What, Detail.c_str());
  std::abort();
}

struct TOutcome {
  std::vector<std::string> Replies;  // code and first line, as quoted
  std::string Refusal;               // empty: none
  bool operator==(const TOutcome&) const = default;
};

void CheckQuote(const std::string& Quote, const std::string& Password)
{
  if (Quote.size() > 120)
    Fail("quote too long", Quote);
  if (Quote.find(Password) != std::string::npos)
    Fail("password shown", Quote);
  for (const char C : Quote)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F)
      Fail("control character quoted", Quote);
}

// Feeds Bytes in pieces of the given sizes (the last one repeated).
TOutcome Read(std::string_view Bytes, const std::vector<std::size_t>& Pieces, const std::string& Password)
{
  TOutcome Outcome;
  TFtpReplyReader Reader;
  std::size_t Piece = 0;
  std::size_t Fed = 0;
  try {
    while (Fed < Bytes.size()) {
      const std::size_t Size = Pieces[std::min(Piece++, Pieces.size() - 1)];
      std::string_view Rest = Bytes.substr(Fed, Size);
      while (!Rest.empty()) {
        const std::size_t Taken = Reader.Feed(Rest);
        if (Taken == 0 && !Reader.Complete())
          Fail("no progress", std::string(Rest));
        Rest.remove_prefix(Taken);
        Fed += Taken;
        if (Reader.Complete()) {
          const TFtpReply Reply = Reader.Take();
          if (Reply.Code < 100 || Reply.Code > 599 || Reply.FirstLine.size() > TFtpReplyReader::MaxReplyBytes ||
              Reply.FirstLine.compare(0, 3, std::to_string(Reply.Code)) != 0)
            Fail("reply out of form", Reply.FirstLine);
          const std::string Quote = Reply.Text(Password);
          CheckQuote(Quote, Password);
          Outcome.Replies.push_back(std::to_string(Reply.Code) + " " + Quote);
        }
      }
    }
  } catch (const EFtpReplyError& E) {
    if (E.ServerLine().size() > TFtpReplyReader::MaxReplyBytes)
      Fail("refused line beyond the cap", E.what());
    const std::string Quote = QuoteServerText(E.ServerLine(), Password);
    CheckQuote(Quote, Password);
    Outcome.Refusal = std::string(E.what()) + ": " + Quote;
  }
  return Outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  if (Size < 4)
    return 0;
  std::string Password;
  for (std::size_t i = 0; i < 4; ++i)
    Password += static_cast<char>('0' + Data[i] % 10);
  const std::string_view Bytes(reinterpret_cast<const char*>(Data + 4), Size - 4);

  // Cut points from the input itself: each byte gives a piece of 1 to 16.
  std::vector<std::size_t> Cuts;
  for (const unsigned char C : Bytes.substr(0, 64))
    Cuts.push_back(1 + C % 16);
  if (Cuts.empty())
    Cuts.push_back(1);

  const TOutcome Whole = Read(Bytes, {Bytes.size() + 1}, Password);
  if (!(Read(Bytes, {1}, Password) == Whole))
    Fail("byte by byte differs from whole", std::string(Bytes.substr(0, 200)));
  if (!(Read(Bytes, Cuts, Password) == Whole))
    Fail("pieces differ from whole", std::string(Bytes.substr(0, 200)));
  return 0;
}
