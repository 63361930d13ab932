// The device's address as the user gives it: four numbers joined by dots, as
// the four octet boxes make it, or a host name. One reading for every client
// that talks to the device, so that the version query and the upload can
// never reach two different devices from the same text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

using TIPv4Octets = std::array<std::uint8_t, 4>;

// A device address text that is a number but not four numbers from 0 to 255.
// The message names the text and what is wrong, in the words of the boxes.
class EDeviceAddressError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A text of digits and dots is read as four decimal numbers, leading zeros
// allowed ("010" is 10, never octal 8); it is refused with EDeviceAddressError
// when it has an empty group, a group above 255 or not four groups.
//
// A system's look-up reads more than that as an address: hexadecimal groups
// ("0x7f.0.0.1"), fewer groups ("127.1") or one number ("2130706433"), and
// some skip blanks before it and stop at a blank after it. Every such text is
// refused too, so that no text reaches a device that four boxes do not name:
// a text is a number when, from its first non-blank to the next blank and
// without one final dot, its last dot-separated label is decimal digits, or
// "0x" and hexadecimal digits. Any other text is a host name for the
// look-up: the result is then empty.
//
// With TLeadingZeros::Refused (a text typed on a command line or in a file,
// never the window's boxes, which keep the decimal reading) a group with a
// leading zero ("0177", "010") is refused too: other tools read it as octal,
// "0177.0.0.1" as 127.0.0.1.
enum class TLeadingZeros { Decimal, Refused };
std::optional<TIPv4Octets> ParseDeviceAddress(std::string_view Text,
                                              TLeadingZeros LeadingZeros = TLeadingZeros::Decimal);

// The first dot-separated group of Text that is two or more digits starting
// with "0" ("0177" of "0177.0.0.1"); empty when there is none.
std::string_view LeadingZeroGroup(std::string_view Text);

// Why such a group is refused: "the group "0177" has a leading zero, which
// other tools read as octal; write the number without it".
std::string LeadingZeroWhy(std::string_view Group);

// "192.168.1.20": the four numbers without leading zeros.
std::string AddressText(const TIPv4Octets& Octets);
