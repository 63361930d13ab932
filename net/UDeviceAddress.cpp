#include "net/UDeviceAddress.h"

#include <string>

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

[[noreturn]] void Refuse(std::string_view Text, const char* What)
{
  throw EDeviceAddressError("\"" + std::string(Text) + "\" is not a device address: " + What);
}

}  // namespace

std::optional<TIPv4Octets> ParseDeviceAddress(std::string_view Text)
{
  if (Text.empty())
    throw EDeviceAddressError("No device address given: it takes four numbers from 0 to 255.");
  for (const char C : Text)
    if (!IsDigit(C) && C != '.')
      return std::nullopt;

  TIPv4Octets Octets{};
  std::size_t Groups = 0;
  std::size_t Pos = 0;
  for (;;) {
    unsigned Value = 0;
    std::size_t Digits = 0;
    for (; Pos < Text.size() && IsDigit(Text[Pos]); ++Pos, ++Digits) {
      Value = Value * 10 + static_cast<unsigned>(Text[Pos] - '0');
      if (Value > 255)
        Refuse(Text, "each box takes a number from 0 to 255.");
    }
    if (Digits == 0)
      Refuse(Text, "a box is empty; each box takes a number from 0 to 255.");
    if (Groups < Octets.size())
      Octets[Groups] = static_cast<std::uint8_t>(Value);
    ++Groups;
    if (Pos == Text.size())
      break;
    ++Pos;  // the dot
  }
  if (Groups != Octets.size())
    Refuse(Text, "it takes four numbers from 0 to 255, joined by dots.");
  return Octets;
}
