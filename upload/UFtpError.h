// The error every FTP operation raises: its message describes the failure for
// the error box and never contains the password; its kind says which of the
// failures a user can act on it was, so that a caller can say what to do.
#pragma once

#include <stdexcept>
#include <string>

enum class TFtpFailure {
  Other,             // none of the kinds below
  Unreachable,       // the host name not found, or the FTP port not reached
  LoginRefused,      // the user name or the password refused, or an account wanted
  StoreRefused,      // "STOR" refused: the server does not take that file name
  NoDataConnection,  // the server did not open the data connection in time
  TransferBroken,    // the data connection failed while the image went out
  NotConfirmed,      // the final reply after the data refused the upload
  NoReply,           // a reply did not begin, or did not end, in time
  ConnectionLost,    // the control connection failed, broke the rules or was closed (421)
  Cancelled,         // cut by Abort()
  SystemLimit,       // the system gave no more sockets (open files, buffers): no fault of the server
};

class EFtpError : public std::runtime_error {
public:
  explicit EFtpError(const std::string& Message, TFtpFailure Kind = TFtpFailure::Other)
      : std::runtime_error(Message), FKind(Kind)
  {
  }
  TFtpFailure Kind() const { return FKind; }

private:
  TFtpFailure FKind;
};
