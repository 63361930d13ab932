/*
 * Turns firmware versions into display text and compares them by 32-bit subtraction, so that the
 * sign of the result gives the order.
 */
#include "version/UDeviceVersions.h"

#include <cstdint>

namespace {

// Two's complement wrap of a 32-bit unsigned result, without signed overflow.
int WrapToInt(std::uint32_t Value)
{
  return static_cast<int>(static_cast<std::int32_t>(Value));
}

std::uint32_t PackVersion(const std::array<int, 3>& Main)
{
  // 2.1.0 packs to 131328 and 2.0.255 to 131327; a minor of 256 would carry into the major, making
  // 1.256.0 equal 2.0.0.
  return (static_cast<std::uint32_t>(Main[0]) << 16) + (static_cast<std::uint32_t>(Main[1]) << 8) +
         static_cast<std::uint32_t>(Main[2]);
}

}  // namespace

std::string TDeviceVersions::MainNumbers() const
{
  std::string Text;
  for (const int Number : Main) {
    if (!Text.empty())
      Text += '.';
    Text += std::to_string(Number);
  }
  return Text;
}

std::string TDeviceVersions::MainText() const { return Old() ? "Old version" : MainNumbers(); }

std::string TDeviceVersions::CopText() const { return std::to_string(Cop); }

std::string TDeviceVersions::ShortText() const { return MainText() + " / " + CopText(); }

int CompareMainVersion(const std::array<int, 3>& Given, const std::array<int, 3>& Device)
{
  return WrapToInt(PackVersion(Given) - PackVersion(Device));
}

int CompareCopVersion(int Given, int Device)
{
  // Unsigned subtraction wraps where signed would be undefined: 2147483647 against -1 gives
  // -2147483648.
  return WrapToInt(static_cast<std::uint32_t>(Given) - static_cast<std::uint32_t>(Device));
}
