/*
 * Starts the server script as a child process, reads the port from its output and stops it in the
 * destructor. The constructor ends with a port other than 0 or throws, so a finished object has
 * one.
 */
#include "tests/support/URealFtpServer.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Runs in the member initialiser, so an unset variable throws before a child is started.
std::string Interpreter()
{
  const std::string Python = TRealFtpServer::Python();
  if (Python.empty())
    throw std::runtime_error("ZARNO_TEST_PYTHON is not set");
  return Python;
}

}  // namespace

std::string TRealFtpServer::Python()
{
  const char* Value = std::getenv("ZARNO_TEST_PYTHON");
  return Value ? Value : "";
}

TRealFtpServer::TRealFtpServer(const std::string& Folder, const std::string& User, const std::string& Password)
    : FProcess(Interpreter(), {ZARNO_REAL_FTP_SERVER_SCRIPT, Folder, User, Password})
{
  // The server's first line is its port.
  const auto Line = [](const std::string& Output) { return Output.find('\n') != std::string::npos; };
  if (FProcess.WaitForOutput(Line, 1min))
    FPort = static_cast<std::uint16_t>(std::atoi(FProcess.Output().c_str()));
  // 0 stands for both failures: no line in time, or one that atoi reads as 0.
  if (FPort == 0) {
    if (!FProcess.Running())
      FProcess.Wait(1min);  // for the whole of its error output
    throw std::runtime_error("The FTP server did not start (is python3-pyftpdlib installed for " + Python() +
                             "?): " + FProcess.ErrorOutput());
  }
}

TRealFtpServer::~TRealFtpServer()
{
  FProcess.Terminate();
  FProcess.Wait(1min);
}
