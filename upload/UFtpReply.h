// Assembles one FTP reply (RFC 959, 4.2) from the bytes of the control
// connection, however they are split: a single line "ddd text", or a first
// line "ddd-text" up to a last line "ddd text" with the same code. Only the
// code and the first line are kept, and a reply may take at most
// MaxReplyBytes, so that a server cannot make the client hold more.
#pragma once

#include "upload/UFtpError.h"

#include <cstddef>
#include <string>
#include <string_view>

struct TFtpReply {
  int Code = 0;           // 100 to 599
  std::string FirstLine;  // as received, without its line end

  // The first line as failure descriptions quote it (QuoteServerText).
  std::string Text(const std::string& Secret = {}) const;
};

// A line from the server as a failure description quotes it: Secret masked
// wherever the server echoed it, then control characters blanked and the text
// cut to a length that fits a message box.
std::string QuoteServerText(std::string_view Line, const std::string& Secret);

// A reply the reader cannot take. The message is the client's own words;
// ServerLine is the offending line as received, for the client to quote,
// empty when there is none.
class EFtpReplyError : public EFtpError {
public:
  EFtpReplyError(const std::string& Message, std::string ServerLine)
      : EFtpError(Message), FServerLine(std::move(ServerLine))
  {
  }
  const std::string& ServerLine() const { return FServerLine; }

private:
  std::string FServerLine;
};

class TFtpReplyReader {
public:
  // Every byte of a reply counts, empty lines before it included.
  static constexpr std::size_t MaxReplyBytes = 64 * 1024;

  // Takes bytes of the reply under way, up to its end, and returns how many
  // it took: all of Bytes unless the reply completed before their end (the
  // rest belongs to the next reply). Empty lines are skipped. Raises
  // EFtpReplyError for a line that cannot begin a reply and for a reply
  // longer than MaxReplyBytes.
  std::size_t Feed(std::string_view Bytes);
  bool Complete() const { return FComplete; }
  // Whether any byte of the reply under way has come.
  bool Started() const { return FBytes > 0; }

  // The completed reply; the reader starts afresh. Also forgets a reply half
  // taken.
  TFtpReply Take();

private:
  void EndLine();

  TFtpReply FReply;
  std::string FLine;  // the line under way
  std::size_t FBytes = 0;
  bool FFirstLineDone = false;
  bool FComplete = false;
};
