// zarno-fwu's exit statuses, named once for the commands, the entry point
// and the help that tells them.
#pragma once

namespace FwuExit {
inline constexpr int Done = 0;     // every device done (or verified); scan: a device was found
inline constexpr int Failed = 1;   // a device failed, the report was lost, the system failed the program; scan: none found
inline constexpr int Refused = 2;  // a refused package, as bad usage ends (EUsage)
inline constexpr int NothingSent = 3;  // scan: the system refused to send to every address
inline constexpr int Stopped = 130;  // Ctrl+C, as a shell tells a program ended by SIGINT
}  // namespace FwuExit
