// The device's address as the user gives it: four numbers joined by dots, as
// the four octet boxes make it, or a host name. One reading for every client
// that talks to the device, so that the version query and the upload can
// never reach two different devices from the same text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

using TIPv4Octets = std::array<std::uint8_t, 4>;

// A device address text that is made of digits and dots but is not four
// numbers from 0 to 255. The message names the text and what is wrong.
class EDeviceAddressError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A text of digits and dots is read as four decimal numbers, leading zeros
// allowed ("010" is 10, never octal 8); it is refused with EDeviceAddressError
// when it has an empty group, a group above 255 or not four groups. Any other
// text is a host name for the system's look-up: the result is then empty.
std::optional<TIPv4Octets> ParseDeviceAddress(std::string_view Text);
