// A device's work that failed for a limit of this PC (the open files and
// sockets a program may hold), not for anything of the device: the
// technician lowers --jobs or raises the limit, and does not go looking for
// devices that "cannot be reached". The limit itself is read in
// USystemLimitPosix.cpp and USystemLimitWin32.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <system_error>

// Out of file descriptors or sockets: the program's or the system's, or
// the buffers sockets need.
bool IsSystemLimit(const std::error_code& Error);

// The error of one device that met the limit.
std::string SystemLimitText();
// The one line of a run in which Devices devices met the limit: what the
// limit is and what to do.
std::string SystemLimitSummary(std::size_t Devices);

// "64 files and sockets at once, ulimit -n", or empty where the system
// sets no such number.
std::string OpenFileLimitText();
