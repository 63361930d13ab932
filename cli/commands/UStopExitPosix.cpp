#include "cli/commands/UStopExit.h"

#include <csignal>
#include <cstdlib>

void EndByStop(int Signal)
{
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
  std::_Exit(128 + Signal);  // should the signal be held off
}

void EndByStopAtOnce(int Signal) { std::_Exit(128 + Signal); }
