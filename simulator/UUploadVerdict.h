// What the device makes of an image it received over FTP: the checksum over
// the image less its last 4 bytes (the footer tag) must be 0, and the footer
// tag must be the one of the firmware that the file name stands for: the
// package type whose remote name it is.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// "good", or "bad: " and the reason.
std::string UploadVerdict(const std::string& RemoteName, std::span<const std::uint8_t> Image);
