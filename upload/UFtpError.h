// The error every FTP operation raises: its message describes the failure for
// the error box and never contains the password.
#pragma once

#include <stdexcept>

class EFtpError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
