// A program run as a child process, its standard output and error collected
// by a thread each as they come, and its end awaited by a third. The child
// cannot outlive the test: the object kills it if it still runs, and a test
// that crashes takes its children with it. The system's part is in
// UChildProcessPosix.cpp and UChildProcessWin32.cpp.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TChildProcess {
public:
  // Starts Program (a path) with Arguments, each passed as it is, without a
  // shell, in the folder WorkingFolder (empty: this process's); its standard
  // input is empty. Raises std::runtime_error when the program cannot be
  // started.
  TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments,
                const std::string& WorkingFolder = {});
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Waits up to Timeout until Ready holds for Output() so far, or
  // the output has ended; returns Ready's last answer.
  bool WaitForOutput(const std::function<bool(const std::string&)>& Ready, std::chrono::milliseconds Timeout);
  // Waits up to Timeout for the child to end and both of its outputs to be
  // read: its exit code (-1 when a signal ended it), or nothing if it still
  // runs.
  std::optional<int> Wait(std::chrono::milliseconds Timeout);
  bool Running() const;
  // The system's id of the child, as /proc and the task manager name it.
  long long Id() const;
  // Asks the child to stop as Ctrl+C in its terminal does.
  void Interrupt();
  // Asks the child to stop as a service manager does (SIGTERM). POSIX only:
  // Windows has no such request, and there it ends the child at once.
  void Terminate();
  // Ends the child at once, giving it no say (SIGKILL, TerminateProcess).
  void Kill();
  // Whether Terminate asks the child to stop rather than ending it.
  static bool CanTerminate();
  // The exit code Wait gives for a program that ended itself by Ctrl+C's
  // signal, as a program stopped by Ctrl+C should: -1 (a signal) on POSIX,
  // the C runtime's 3 on Windows.
  static int InterruptedExitCode();

  // What it wrote so far, its line ends read as \n whatever the system
  // writes.
  std::string Output() const;
  std::string ErrorOutput() const;

  // The system's side: the process and the reading ends of its two pipes.
  struct TSystem;

private:
  void Collect(int Stream);
  void AwaitExit();

  std::shared_ptr<TSystem> FSystem;  // shared: deleted where TSystem is complete
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::string FText[2];         // standard output, standard error
  bool FClosed[2] = {false, false};
  std::optional<int> FExitCode;  // once the child has ended
  std::thread FThreads[3];
};
