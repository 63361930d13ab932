// Child processes on Windows: CreateProcessW with a pipe per output. Each
// child gets a console of its own (hidden), the only way to send it Ctrl+C
// alone: a console control event goes to every process of a console. The
// children belong to a job that ends them when the test process ends,
// however it ends.
#include "tests/support/UChildProcessSystem.h"

#include "stream/UWin32Text.h"

#include <stdexcept>

#include <windows.h>

struct TChildProcess::TSystem {
  HANDLE Process = nullptr;
  DWORD Id = 0;
  HANDLE Pipes[2] = {nullptr, nullptr};  // reading ends: standard output, standard error

  ~TSystem()
  {
    for (HANDLE Pipe : Pipes)
      if (Pipe)
        CloseHandle(Pipe);
    if (Process)
      CloseHandle(Process);
  }
};

namespace {

[[noreturn]] void Fail(const std::string& What)
{
  throw std::runtime_error(What + ": " + SystemMessage(GetLastError()));
}

// One argument as the C runtime's parser reads it back: quoted when it is
// empty or holds blanks or quotes, backslashes doubled before a quote.
std::wstring Quoted(const std::string& Argument)
{
  const std::wstring Text = Utf8ToUtf16(Argument);
  if (!Text.empty() && Text.find_first_of(L" \t\"") == std::wstring::npos)
    return Text;
  std::wstring Out = L"\"";
  std::size_t Backslashes = 0;
  for (wchar_t C : Text) {
    if (C == L'\\') {
      ++Backslashes;
      continue;
    }
    Out.append(C == L'"' ? 2 * Backslashes + 1 : Backslashes, L'\\');
    Backslashes = 0;
    Out += C;
  }
  Out.append(2 * Backslashes, L'\\');
  return Out + L"\"";
}

// The job of every child of this process; closing its last handle, which
// the system does when this process ends, ends them.
HANDLE ChildrenJob()
{
  static const HANDLE Job = [] {
    const HANDLE Made = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits{};
    Limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (Made)
      SetInformationJobObject(Made, JobObjectExtendedLimitInformation, &Limits, sizeof Limits);
    return Made;
  }();
  return Job;
}

}  // namespace

std::shared_ptr<TChildProcess::TSystem> StartChild(const std::string& Program,
                                                   const std::vector<std::string>& Arguments,
                                                   const std::string& WorkingFolder)
{
  auto Child = std::make_shared<TChildProcess::TSystem>();
  SECURITY_ATTRIBUTES Inherited{sizeof Inherited, nullptr, TRUE};
  HANDLE Writers[2] = {nullptr, nullptr};
  for (int Stream = 0; Stream < 2; ++Stream) {
    if (!CreatePipe(&Child->Pipes[Stream], &Writers[Stream], &Inherited, 0))
      Fail("cannot make a pipe");
    SetHandleInformation(Child->Pipes[Stream], HANDLE_FLAG_INHERIT, 0);
  }
  const HANDLE Null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherited, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);

  std::wstring CommandLine = Quoted(Program);
  for (const std::string& Argument : Arguments)
    CommandLine += L" " + Quoted(Argument);
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  Startup.wShowWindow = SW_HIDE;
  Startup.hStdInput = Null;
  Startup.hStdOutput = Writers[0];
  Startup.hStdError = Writers[1];
  PROCESS_INFORMATION Started{};
  const BOOL Created =
      CreateProcessW(Utf8ToUtf16(Program).c_str(), CommandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_NEW_CONSOLE | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr,
                     WorkingFolder.empty() ? nullptr : Utf8ToUtf16(WorkingFolder).c_str(), &Startup,
                     &Started);
  const DWORD Error = GetLastError();
  for (HANDLE Handle : {Writers[0], Writers[1], Null})
    CloseHandle(Handle);
  if (!Created) {
    SetLastError(Error);
    Fail("cannot start " + Program);
  }
  // In the job before it runs, so that nothing it starts escapes it.
  if (const HANDLE Job = ChildrenJob())
    AssignProcessToJobObject(Job, Started.hProcess);
  ResumeThread(Started.hThread);
  CloseHandle(Started.hThread);
  Child->Process = Started.hProcess;
  Child->Id = Started.dwProcessId;
  return Child;
}

std::size_t ReadChildStream(TChildProcess::TSystem& Child, int Stream, char* Buffer, std::size_t Size)
{
  DWORD Got = 0;
  if (!ReadFile(Child.Pipes[Stream], Buffer, static_cast<DWORD>(Size), &Got, nullptr))
    return 0;  // the child has closed its end
  return Got;
}

int AwaitChildExit(TChildProcess::TSystem& Child)
{
  WaitForSingleObject(Child.Process, INFINITE);
  DWORD Code = 0;
  GetExitCodeProcess(Child.Process, &Code);
  return static_cast<int>(Code);
}

// Joins the child's console for the moment to send the event there,
// ignoring it itself from then on: the event reaches this process too, at a
// moment of the system's choosing.
void InterruptChild(TChildProcess::TSystem& Child)
{
  const bool HadConsole = GetConsoleWindow() != nullptr;
  FreeConsole();
  if (AttachConsole(Child.Id)) {
    SetConsoleCtrlHandler(nullptr, TRUE);
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
  }
  if (HadConsole)
    AttachConsole(ATTACH_PARENT_PROCESS);
}

void KillChild(TChildProcess::TSystem& Child) { TerminateProcess(Child.Process, 1); }

// A console program has no request to end but Ctrl+C and Ctrl+Break.
void TerminateChild(TChildProcess::TSystem& Child) { KillChild(Child); }

long long TChildProcess::Id() const { return FSystem->Id; }

// STATUS_CONTROL_C_EXIT, as Windows programs end on Ctrl+C.
int TChildProcess::InterruptedExitCode() { return static_cast<int>(0xC000013AUL); }

bool TChildProcess::CanTerminate() { return false; }
