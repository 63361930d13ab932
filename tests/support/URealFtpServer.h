// The real FTP server of the tests and benchmarks, pyftpdlib under the python
// named by ZARNO_TEST_PYTHON (Debian's python3, where python3-pyftpdlib
// installs), run as a child process on 127.0.0.1 with its own user, password
// and folder; asked to stop when the object goes. Linux only, for that python.
#pragma once

#include "tests/support/UChildProcess.h"

#include <cstdint>
#include <string>

class TRealFtpServer {
public:
  // Raises std::runtime_error when the server does not start.
  TRealFtpServer(const std::string& Folder, const std::string& User, const std::string& Password);
  ~TRealFtpServer();
  TRealFtpServer(const TRealFtpServer&) = delete;
  TRealFtpServer& operator=(const TRealFtpServer&) = delete;

  std::uint16_t Port() const { return FPort; }

  // The python to run, from ZARNO_TEST_PYTHON; empty when it is not set.
  static std::string Python();

private:
  TChildProcess FProcess;
  std::uint16_t FPort = 0;
};
