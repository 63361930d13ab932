// The calls that TChildProcess makes of the system, one implementation per
// system (UChildProcessPosix.cpp, UChildProcessWin32.cpp).
#pragma once

#include "tests/support/UChildProcess.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Starts the child (in WorkingFolder unless it is empty); raises
// std::runtime_error with the system's reason.
std::shared_ptr<TChildProcess::TSystem> StartChild(const std::string& Program,
                                                   const std::vector<std::string>& Arguments,
                                                   const std::string& WorkingFolder);
// Blocks until some bytes of the stream (0 output, 1 error) come: their
// number, 0 at its end.
std::size_t ReadChildStream(TChildProcess::TSystem& Child, int Stream, char* Buffer, std::size_t Size);
// Blocks until the child has ended: its exit code, -1 when a signal ended it.
int AwaitChildExit(TChildProcess::TSystem& Child);
void InterruptChild(TChildProcess::TSystem& Child);
void TerminateChild(TChildProcess::TSystem& Child);
// Ends the child at once; nothing when it has ended already.
void KillChild(TChildProcess::TSystem& Child);
