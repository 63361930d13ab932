/*
 * Decides whether a text is four octets, a host name or a malformed number. ParseDeviceAddress
 * first looks for characters other than digits and dots: such a text is refused if LooksNumeric
 * finds a number in it, and otherwise yields an empty result, meaning a name. What remains is read
 * group by group, after the leading-zero test if the caller asked for it. Refusals leave as
 * EDeviceAddressError.
 */
#include "net/UDeviceAddress.h"

#include <algorithm>
#include <string>

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

bool IsHexDigit(char C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }

bool IsBlank(char C) { return C == ' ' || (C >= '\t' && C <= '\r'); }

[[noreturn]] void Refuse(std::string_view Text, const char* What)
{
  throw EDeviceAddressError("\"" + std::string(Text) + "\" is not a device address: " + What);
}

// Whether a system's look-up may take the text for a number rather than a
// name. Such a reader skips leading blanks, stops at the next blank, and
// reads the last label as the address's last part, in decimal, octal or "0x"
// hexadecimal; one final dot may close a name.
bool LooksNumeric(std::string_view Text)
{
  // Blanks go before the dot and the label are looked at, so " 127.1 x" is judged as "127.1",
  // whose last label "1" makes it a number.
  Text.remove_prefix(static_cast<std::size_t>(std::find_if_not(Text.begin(), Text.end(), IsBlank) - Text.begin()));
  Text = Text.substr(0, static_cast<std::size_t>(std::find_if(Text.begin(), Text.end(), IsBlank) - Text.begin()));
  if (!Text.empty() && Text.back() == '.')
    Text.remove_suffix(1);
  const std::string_view Label = Text.substr(Text.rfind('.') + 1);  // no dot: npos + 1 is 0, the whole text
  // A bare "0x" counts as a number too, since all_of is true for no characters.
  if (Label.size() >= 2 && Label[0] == '0' && (Label[1] == 'x' || Label[1] == 'X'))
    return std::all_of(Label.begin() + 2, Label.end(), IsHexDigit);
  return !Label.empty() && std::all_of(Label.begin(), Label.end(), IsDigit);
}

}  // namespace

std::string_view LeadingZeroGroup(std::string_view Text)
{
  // Start may equal the size, which is the empty group after a final dot; the step past the last
  // group then ends the loop. The result is a view into Text and lives no longer than its
  // characters.
  for (std::size_t Start = 0; Start <= Text.size();) {
    const std::size_t Dot = std::min(Text.find('.', Start), Text.size());
    const std::string_view Group = Text.substr(Start, Dot - Start);
    if (Group.size() >= 2 && Group[0] == '0' && std::all_of(Group.begin(), Group.end(), IsDigit))
      return Group;
    Start = Dot + 1;
  }
  return {};
}

std::string LeadingZeroWhy(std::string_view Group)
{
  return "the group \"" + std::string(Group) +
         "\" has a leading zero, which other tools read as octal; write the number without it";
}

std::optional<TIPv4Octets> ParseDeviceAddress(std::string_view Text, TLeadingZeros LeadingZeros)
{
  if (Text.empty())
    throw EDeviceAddressError("No device address given: it takes four numbers from 0 to 255.");
  if (!std::all_of(Text.begin(), Text.end(), [](char C) { return IsDigit(C) || C == '.'; })) {
    if (LooksNumeric(Text))
      Refuse(Text, "each box takes a number from 0 to 255.");
    return std::nullopt;
  }

  // This must precede the reading below, where "010" and "10" give the same value.
  if (LeadingZeros == TLeadingZeros::Refused)
    if (const std::string_view Group = LeadingZeroGroup(Text); !Group.empty())
      Refuse(Text, (LeadingZeroWhy(Group) + ".").c_str());

  TIPv4Octets Octets{};
  std::size_t Groups = 0;
  std::size_t Pos = 0;
  for (;;) {
    unsigned Value = 0;
    std::size_t Digits = 0;
    for (; Pos < Text.size() && IsDigit(Text[Pos]); ++Pos, ++Digits) {
      Value = Value * 10 + static_cast<unsigned>(Text[Pos] - '0');
      // Checked after each digit, so Value never exceeds 2559 and a long run of digits cannot
      // overflow it.
      if (Value > 255)
        Refuse(Text, "each box takes a number from 0 to 255.");
    }
    if (Digits == 0)
      Refuse(Text, "a box is empty; each box takes a number from 0 to 255.");
    // Groups beyond the fourth are counted but not stored: "1.2.3.4.5" ends with five and is
    // refused after the loop.
    if (Groups < Octets.size())
      Octets[Groups] = static_cast<std::uint8_t>(Value);
    ++Groups;
    if (Pos == Text.size())
      break;
    // After a final dot, as in "1.2.3.", the next turn finds no digits and reports an empty box.
    ++Pos;  // the dot
  }
  if (Groups != Octets.size())
    Refuse(Text, "it takes four numbers from 0 to 255, joined by dots.");
  return Octets;
}

std::string AddressText(const TIPv4Octets& Octets)
{
  return std::to_string(Octets[0]) + '.' + std::to_string(Octets[1]) + '.' + std::to_string(Octets[2]) + '.' +
         std::to_string(Octets[3]);
}
