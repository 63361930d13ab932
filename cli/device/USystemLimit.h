// A device's work that failed for a limit of this PC (the open files and
// sockets a program may hold), not for anything of the device: the
// technician lowers --jobs or raises the limit, and does not go looking for
// devices that "cannot be reached". The limit itself is read in
// USystemLimitPosix.cpp and USystemLimitWin32.cpp.
#pragma once

#include "cli/device/UDeviceResult.h"
#include "net/USocketLimit.h"

#include <cstddef>
#include <string>

// The error of one device that met the limit.
std::string SystemLimitText();
// Result failed for the limit: its error says so and what to do, its detail
// keeps the system's own words.
void MarkSystemLimit(TDeviceResult& Result, const std::string& Detail);
// The one line of a run in which Devices devices met the limit: what the
// limit is and what to do.
std::string SystemLimitSummary(std::size_t Devices);

// "64 files and sockets at once, ulimit -n", or empty where the system
// sets no such number.
std::string OpenFileLimitText();
