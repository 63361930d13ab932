// What the device makes of an image it received over FTP: the checksum over
// the image less its last 4 bytes (the footer tag) must be 0, and the footer
// tag must be the one of the firmware that the file name stands for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TDeviceFile {
  const char* Name;       // the remote file name
  const char* FooterTag;  // the tag its image must end with
};

// "zarno.bin" and "zarnoBlack.bin" take main firmware ("AAPP"); "image.cop"
// and "imageBlack.cop" co-processor firmware ("CCOP").
const std::vector<TDeviceFile>& DeviceFiles();

// "good", or "bad: " and the reason.
std::string UploadVerdict(const std::string& RemoteName, std::span<const std::uint8_t> Image);
