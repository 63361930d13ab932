// The file name under which the device expects the image of each package type.
#pragma once

#include <optional>
#include <string>

// "Zarno Main" -> "zarno.bin", "Zarno Cop" -> "image.cop", "KRZ Main" ->
// "zarnoBlack.bin", "KRZ Cop" -> "imageBlack.cop"; the type text must match
// exactly, case included. Nothing for any other text.
std::optional<std::string> RemoteFileName(const std::string& TypeText);
