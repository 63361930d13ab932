#include "tests/support/URealFtpServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

std::string TRealFtpServer::Python()
{
  const char* Value = std::getenv("ZARNO_TEST_PYTHON");
  return Value ? Value : "";
}

TRealFtpServer::TRealFtpServer(const std::string& Folder, const std::string& User,
                                       const std::string& Password)
{
  const std::string Interpreter = Python();
  if (Interpreter.empty())
    throw std::runtime_error("ZARNO_TEST_PYTHON is not set");
  int Pipe[2];
  if (pipe(Pipe) != 0)
    throw std::runtime_error("Cannot make a pipe for the FTP server");
  std::vector<std::string> Arguments{Interpreter, ZARNO_REAL_FTP_SERVER_SCRIPT, Folder, User, Password};
  std::vector<char*> Argv;
  for (std::string& Argument : Arguments)
    Argv.push_back(Argument.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
  const int Spawned = posix_spawn(&FPid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  close(Pipe[1]);
  if (Spawned != 0) {
    close(Pipe[0]);
    throw std::runtime_error("Cannot start the FTP server " + Interpreter);
  }
  // The server's first line is its port.
  std::string Line;
  char C = 0;
  while (read(Pipe[0], &C, 1) == 1 && C != '\n')
    Line += C;
  close(Pipe[0]);
  FPort = static_cast<std::uint16_t>(std::atoi(Line.c_str()));
  if (FPort == 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    throw std::runtime_error("The FTP server did not start (is python3-pyftpdlib installed for " + Interpreter + "?)");
  }
}

TRealFtpServer::~TRealFtpServer()
{
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
}
