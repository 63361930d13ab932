// Assembles the lines of one FTP reply (RFC 959, 4.2): a single line
// "ddd text", or a first line "ddd-text" up to a last line "ddd text" with
// the same code.
#pragma once

#include <string>
#include <vector>

struct TFtpReply {
  int Code = 0;                    // 100 to 599
  std::vector<std::string> Lines;  // as received, without line ends

  // The first line with control characters blanked and cut to a length that
  // fits a message box: what failure descriptions quote.
  std::string Text() const;
};

class TFtpReplyReader {
public:
  // Takes the next line, with or without its CR. Empty lines are skipped.
  // Returns true once the reply is complete; raises EFtpError for a line that
  // cannot begin a reply.
  bool Feed(std::string Line);

  // The completed reply; the reader starts afresh.
  TFtpReply Take();

private:
  TFtpReply FReply;
  bool FMultiLine = false;
};
