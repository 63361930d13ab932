#include "cli/commands/UStopExit.h"

#include <windows.h>

void EndByStop(int) { ::ExitProcess(STATUS_CONTROL_C_EXIT); }

// From another thread than the main one: TerminateProcess does not wait for the
// other threads to let go, as ExitProcess may.
void EndByStopAtOnce(int)
{
  ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}
