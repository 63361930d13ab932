/*
 * Two reader threads and one awaiting the exit fill the shared state under FMutex and signal
 * FChanged, on which the waiting methods sleep. The threads block in system calls without holding
 * the lock, so the other methods stay usable meanwhile.
 */
#include "tests/support/UChildProcess.h"

#include "tests/support/UChildProcessSystem.h"

namespace {

// A program on Windows ends its lines with \r\n when it writes to a pipe.
std::string WithPlainLineEnds(std::string Text)
{
  // Only a \r directly before \n goes: "a\r\nb" becomes "a\nb", and a lone \r stays.
  for (std::size_t At = 0; (At = Text.find("\r\n", At)) != std::string::npos;)
    Text.erase(At, 1);
  return Text;
}

}  // namespace

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments,
                             const std::string& WorkingFolder)
    : FSystem(StartChild(Program, Arguments, WorkingFolder))
{
  FThreads[0] = std::thread([this] { Collect(0); });
  FThreads[1] = std::thread([this] { Collect(1); });
  FThreads[2] = std::thread([this] { AwaitExit(); });
}

TChildProcess::~TChildProcess()
{
  // Killed before the joins, as AwaitExit returns only once the child has ended.
  KillChild(*FSystem);
  for (std::thread& Thread : FThreads)
    Thread.join();
}

void TChildProcess::Collect(int Stream)
{
  char Buffer[4096];
  while (const std::size_t Count = ReadChildStream(*FSystem, Stream, Buffer, sizeof Buffer)) {
    std::lock_guard Lock(FMutex);
    FText[Stream].append(Buffer, Count);
    FChanged.notify_all();
  }
  std::lock_guard Lock(FMutex);
  FClosed[Stream] = true;
  FChanged.notify_all();
}

void TChildProcess::AwaitExit()
{
  const int Code = AwaitChildExit(*FSystem);
  std::lock_guard Lock(FMutex);
  FExitCode = Code;
  FChanged.notify_all();
}

bool TChildProcess::WaitForOutput(const std::function<bool(const std::string&)>& Ready,
                                  std::chrono::milliseconds Timeout)
{
  std::unique_lock Lock(FMutex);
  // Ready runs with FMutex held, so it must not call Output() or another locking method of this
  // object. It gets the whole text so far each time.
  FChanged.wait_for(Lock, Timeout, [&] { return Ready(WithPlainLineEnds(FText[0])) || FClosed[0]; });
  return Ready(WithPlainLineEnds(FText[0]));
}

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds Timeout)
{
  std::unique_lock Lock(FMutex);
  // The exit may be seen before the last output is read, so all three threads must have reported.
  FChanged.wait_for(Lock, Timeout, [&] { return FExitCode && FClosed[0] && FClosed[1]; });
  return FClosed[0] && FClosed[1] ? FExitCode : std::nullopt;
}

bool TChildProcess::Running() const
{
  std::lock_guard Lock(FMutex);
  return !FExitCode;
}

void TChildProcess::Interrupt() { InterruptChild(*FSystem); }

void TChildProcess::Terminate() { TerminateChild(*FSystem); }

void TChildProcess::Kill() { KillChild(*FSystem); }

std::string TChildProcess::Output() const
{
  std::lock_guard Lock(FMutex);
  return WithPlainLineEnds(FText[0]);
}

std::string TChildProcess::ErrorOutput() const
{
  std::lock_guard Lock(FMutex);
  return WithPlainLineEnds(FText[1]);
}
