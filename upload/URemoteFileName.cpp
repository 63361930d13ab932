/*
 * Looks the type text up in a small fixed table by comparing contents, and returns an owned copy
 * of the matching name or nullopt.
 */
#include "upload/URemoteFileName.h"

#include <array>
#include <utility>

std::optional<std::string> RemoteFileName(const std::string& TypeText)
{
  static const std::array<std::pair<const char*, const char*>, 4> Names{{
      {"Zarno Main", "zarno.bin"},
      {"Zarno Cop", "image.cop"},
      {"KRZ Main", "zarnoBlack.bin"},
      {"KRZ Cop", "imageBlack.cop"},
  }};
  for (const auto& [Type, Name] : Names)
    if (TypeText == Type)
      return std::string(Name);
  return std::nullopt;
}
