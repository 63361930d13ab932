// Child processes on Linux: fork and exec, with a pipe per output and one
// more that tells the parent why an exec failed. The child asks the kernel
// to kill it when its parent dies. The end of the child is observed without
// reaping it, so that its process id stays its own until the object goes.
#include "tests/support/UChildProcessSystem.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

struct TChildProcess::TSystem {
  pid_t Pid = -1;
  int Pipes[2] = {-1, -1};  // reading ends: standard output, standard error

  ~TSystem()
  {
    for (int Fd : Pipes)
      if (Fd >= 0)
        ::close(Fd);
    if (Pid > 0)
      while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
      }
  }
};

namespace {

[[noreturn]] void Fail(const std::string& What, int Error)
{
  throw std::runtime_error(What + ": " + std::strerror(Error));
}

void MakePipe(int (&Ends)[2])
{
  if (::pipe2(Ends, O_CLOEXEC) != 0)
    Fail("cannot make a pipe", errno);
}

}  // namespace

std::shared_ptr<TChildProcess::TSystem> StartChild(const std::string& Program,
                                                   const std::vector<std::string>& Arguments,
                                                   const std::string& WorkingFolder)
{
  std::vector<std::string> Words{Program};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> Argv;
  for (std::string& Word : Words)
    Argv.push_back(Word.data());
  Argv.push_back(nullptr);

  int Out[2], Err[2], Status[2];
  MakePipe(Out);
  MakePipe(Err);
  MakePipe(Status);
  const pid_t Parent = ::getpid();
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    // Only async-signal-safe calls from here on.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != Parent)
      ::_exit(127);
    const int Null = ::open("/dev/null", O_RDONLY);
    if (Null < 0 || ::dup2(Null, 0) < 0 || ::dup2(Out[1], 1) < 0 || ::dup2(Err[1], 2) < 0 ||
        (!WorkingFolder.empty() && ::chdir(WorkingFolder.c_str()) != 0)) {
      const int Error = errno;
      (void)!::write(Status[1], &Error, sizeof Error);
      ::_exit(127);
    }
    ::execv(Argv[0], Argv.data());
    const int Error = errno;
    (void)!::write(Status[1], &Error, sizeof Error);
    ::_exit(127);
  }
  const int ForkError = errno;
  for (int Fd : {Out[1], Err[1], Status[1]})
    ::close(Fd);
  auto Child = std::make_shared<TChildProcess::TSystem>();
  Child->Pipes[0] = Out[0];
  Child->Pipes[1] = Err[0];
  if (Pid < 0) {
    ::close(Status[0]);
    Fail("cannot start " + Program, ForkError);
  }
  Child->Pid = Pid;
  int ExecError = 0;
  ssize_t Got;
  while ((Got = ::read(Status[0], &ExecError, sizeof ExecError)) < 0 && errno == EINTR) {
  }
  ::close(Status[0]);
  if (Got > 0)
    Fail("cannot start " + Program, ExecError);  // the child has ended; the destructor reaps it
  return Child;
}

std::size_t ReadChildStream(TChildProcess::TSystem& Child, int Stream, char* Buffer, std::size_t Size)
{
  for (;;) {
    const ssize_t Got = ::read(Child.Pipes[Stream], Buffer, Size);
    if (Got >= 0)
      return static_cast<std::size_t>(Got);
    if (errno != EINTR)
      return 0;
  }
}

int AwaitChildExit(TChildProcess::TSystem& Child)
{
  siginfo_t Info{};
  while (::waitid(P_PID, static_cast<id_t>(Child.Pid), &Info, WEXITED | WNOWAIT) != 0)
    if (errno != EINTR)
      return -1;
  return Info.si_code == CLD_EXITED ? Info.si_status : -1;
}

void InterruptChild(TChildProcess::TSystem& Child) { ::kill(Child.Pid, SIGINT); }

void TerminateChild(TChildProcess::TSystem& Child) { ::kill(Child.Pid, SIGTERM); }

void KillChild(TChildProcess::TSystem& Child) { ::kill(Child.Pid, SIGKILL); }

long long TChildProcess::Id() const { return FSystem->Pid; }

int TChildProcess::InterruptedExitCode() { return -1; }

bool TChildProcess::CanTerminate() { return true; }
