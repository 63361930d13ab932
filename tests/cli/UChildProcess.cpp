/*
 * Starts a program with posix_spawn, its standard input empty and its output and errors sent to
 * two files, then polls until it ends. The constructor sets the process id and the file paths. The
 * wait status is stored once the child is reaped, and from then on neither a further wait nor the
 * destructor touches the process. The files are read afresh on each call, so the whole text is
 * there only after a wait has returned a status.
 */
#include "tests/cli/UChildProcess.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

std::string ReadText(const std::filesystem::path& Path)
{
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

}  // namespace

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments,
                             const std::filesystem::path& Folder)
{
  // One count for all programs started by this test process: two runs of one program in the same
  // folder get the endings -1 and -2 and do not overwrite each other's files.
  static int Serial = 0;
  const std::string Name = std::filesystem::path(Program).filename().string() + "-" + std::to_string(++Serial);
  FOut = Folder / (Name + ".out");
  FErr = Folder / (Name + ".err");
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 1, FOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&Actions, 2, FErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
  for (const std::string& Argument : Arguments)
    Argv.push_back(const_cast<char*>(Argument.c_str()));
  // posix_spawn finds the end of the arguments by this null pointer.
  Argv.push_back(nullptr);
  const int Error = posix_spawn(&FPid, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Error != 0)
    throw std::runtime_error("cannot start " + Program + ": " + std::strerror(Error));
}

TChildProcess::~TChildProcess()
{
  if (!FStatus) {
    ::kill(FPid, SIGKILL);
    int Status = 0;
    ::waitpid(FPid, &Status, 0);
  }
}

void TChildProcess::Signal(int Number) const { ::kill(FPid, Number); }

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds Timeout)
{
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  while (!FStatus) {
    int Status = 0;
    // WNOHANG returns at once, so a Timeout of 0 still checks the child once. A reaped child
    // cannot be waited for again, hence the stored status.
    if (::waitpid(FPid, &Status, WNOHANG) == FPid)
      FStatus = Status;
    else if (std::chrono::steady_clock::now() >= Deadline)
      break;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return FStatus;
}

std::string TChildProcess::Out() const { return ReadText(FOut); }
std::string TChildProcess::Err() const { return ReadText(FErr); }
