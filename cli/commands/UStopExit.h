// How zarno-fwu ends once Ctrl+C (or SIGTERM) stopped it: as each system's
// programs end so, for the scripts that test for it. On POSIX by the signal
// itself (a shell reads status 130 for SIGINT and stops too); on Windows with
// STATUS_CONTROL_C_EXIT (0xC000013A), where the C runtime's raise would end
// it with status 3. Each system's own in UStopExitPosix.cpp and
// UStopExitWin32.cpp.
#pragma once

// After the devices have ended and the output is flushed.
[[noreturn]] void EndByStop(int Signal);
// At once, from any thread: a second signal.
[[noreturn]] void EndByStopAtOnce(int Signal);
