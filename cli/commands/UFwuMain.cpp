// zarno-fwu: the command-line updater. Ctrl+C (or SIGTERM) stops every device
// at once and reports each as cancelled; a second one ends the program on the
// spot. A report that cannot be written ends nothing: the devices run to
// their end.
#include "cli/device/UExitStatus.h"
#include "cli/commands/UFwuProgram.h"
#include "cli/commands/UStandardStreams.h"
#include "cli/commands/UStopExit.h"
#include "cli/report/UTerminal.h"

#include <asio.hpp>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
  PrepareStandardStreams();
  TCancel Cancel;
  // The signals are taken on a thread of their own, where cutting the
  // uploads may lock and allocate as a signal handler may not.
  asio::io_context SignalContext;
  asio::signal_set Signals(SignalContext, SIGINT, SIGTERM);
  std::atomic<int> Received{0};
  std::function<void(const asio::error_code&, int)> OnSignal = [&](const asio::error_code& Error, int Signal) {
    if (Error)
      return;
    if (Received.exchange(Signal) != 0)
      EndByStopAtOnce(Signal);
    Cancel.Request();
    Signals.async_wait(OnSignal);
  };
  Signals.async_wait(OnSignal);
  std::thread SignalThread([&] { SignalContext.run(); });

  const TConsole Console{std::cout, std::cerr, StandardOutputTerminal()};
  const int Status = RunFwu({argv + 1, argv + argc}, Console, Cancel);

  SignalContext.stop();
  SignalThread.join();
  Signals.clear();
  // Stopped by a signal: end as the system's programs end so, so that a
  // calling script stops as well.
  if (Status == FwuExit::Stopped && Received.load() != 0) {
    std::cout.flush();
    std::cerr.flush();
    EndByStop(Received.load());
  }
  return Status;
}
