// A program of the project run as a child process, without any toolkit: its
// standard output and error go to files that the test reads once it ended.
// A test that fails or crashes takes the child with it (SIGKILL on the way out).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

class TChildProcess {
public:
  // Starts Program with Arguments; its output goes to files in Folder.
  // Raises std::runtime_error when it cannot be started.
  TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments,
                const std::filesystem::path& Folder);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return FPid; }
  void Signal(int Number) const;
  // Waits up to Timeout for the child to end: its wait status, or nothing.
  std::optional<int> Wait(std::chrono::milliseconds Timeout);

  std::string Out() const;
  std::string Err() const;

private:
  pid_t FPid = -1;
  std::optional<int> FStatus;
  std::filesystem::path FOut;
  std::filesystem::path FErr;
};
