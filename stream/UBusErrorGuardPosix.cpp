// The handler is installed once, for the whole process, on first use; it
// acts only on faults in the range that a guard on the faulting thread
// watches, and hands every other bus error on to the handler before it (or
// lets the default action end the process, as without it).
#include "stream/UBusErrorGuard.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace {

struct TWatch {
  sigjmp_buf Back;
  const char* Start = nullptr;
  const char* End = nullptr;
};

thread_local TWatch* Watching = nullptr;

struct sigaction Previous {};

void OnBusError(int Signal, siginfo_t* Info, void* Context)
{
  TWatch* const Watch = Watching;
  const auto* const At = static_cast<const char*>(Info->si_addr);
  if (Watch != nullptr && At >= Watch->Start && At < Watch->End) {
    Watching = nullptr;
    siglongjmp(Watch->Back, 1);
  }
  if ((Previous.sa_flags & SA_SIGINFO) != 0 && Previous.sa_sigaction != nullptr) {
    Previous.sa_sigaction(Signal, Info, Context);
  } else if (Previous.sa_handler != SIG_DFL && Previous.sa_handler != SIG_IGN) {
    Previous.sa_handler(Signal);
  } else {
    // The default action: the faulting access runs again, now without this
    // handler, and the bus error ends the process as it would have.
    struct sigaction Default {};
    Default.sa_handler = SIG_DFL;
    sigemptyset(&Default.sa_mask);
    sigaction(SIGBUS, &Default, nullptr);
  }
}

void Install()
{
  struct sigaction Action {};
  Action.sa_sigaction = OnBusError;
  Action.sa_flags = SA_SIGINFO;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGBUS, &Action, &Previous);
}

}  // namespace

bool RunGuardingBusErrors(const void* Start, std::size_t Bytes, void (*Use)(void*), void* Context)
{
  static std::once_flag Installed;
  std::call_once(Installed, Install);
  TWatch Watch;
  Watch.Start = static_cast<const char*>(Start);
  Watch.End = Watch.Start + Bytes;
  // The signal mask is saved with the place to come back to, and restored
  // there: the bus error is not left blocked.
  if (sigsetjmp(Watch.Back, 1) != 0)
    return false;
  Watching = &Watch;
  Use(Context);
  Watching = nullptr;
  return true;
}
