// The ports on which a device serves: the version responder on UDP and the
// FTP server that takes a firmware image. The window, the command line, the
// clients and the simulated device take them from here as their defaults.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t DeviceVersionPort = 7000;  // UDP
inline constexpr std::uint16_t DeviceFtpPort = 21;        // TCP
