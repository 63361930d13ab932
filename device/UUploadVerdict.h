// What the device makes of an image it received over FTP: the checksum over
// the image less its last 4 bytes (the footer tag) must be 0, and the footer
// tag must be the one of the firmware that the file name stands for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TDeviceFile {
  std::string Name;       // the remote file name
  std::string FooterTag;  // the tag its image must end with
};

// One for each package type: the name the updater stores it under and the
// footer tag of its kind ("zarno.bin" and "zarnoBlack.bin" take "AAPP",
// "image.cop" and "imageBlack.cop" take "CCOP").
const std::vector<TDeviceFile>& DeviceFiles();

// "good", or "bad: " and the reason.
std::string UploadVerdict(const std::string& RemoteName, std::span<const std::uint8_t> Image);
