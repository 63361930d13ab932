/*
 * Puts versions into words: main 1, 2, 3 with co-processor 4 gives "1.2.3 / 4", or "Old version /
 * 4" when Old() holds.
 */
#include "cli/device/UDeviceResult.h"

std::string TDeviceVersions::MainText() const
{
  if (Old())
    return "Old version";
  return std::to_string(Main[0]) + "." + std::to_string(Main[1]) + "." + std::to_string(Main[2]);
}

std::string TDeviceVersions::ShortText() const { return MainText() + " / " + std::to_string(Cop); }
