/*
 * Turns range texts into intervals of 32-bit address numbers, and a list of such intervals into
 * the flat, sorted list of addresses to scan. ParseAddressRange picks the form by its separator,
 * "/" before "-", and without either takes the whole text as one address; the address part goes
 * through ReadAddress in all three forms. Networks, whether typed or taken from an adapter, get
 * their bounds in Network. Intervals include both ends, and RangeAddresses merges and counts them
 * before it expands them.
 */
#include "net/UAddressRange.h"

#include <algorithm>
#include <charconv>

namespace {

[[noreturn]] void Refuse(std::string_view Text, const std::string& Why)
{
  throw EAddressRangeError("range \"" + std::string(Text) + "\": " + Why);
}

// A decimal number of one to three digits without a leading zero, or none.
std::optional<int> SmallNumber(std::string_view Text)
{
  // "0" alone passes, but "00" and "024" give none.
  if (Text.size() >= 2 && Text[0] == '0')
    return std::nullopt;
  const auto Digit = [](char C) { return C >= '0' && C <= '9'; };
  // At most three digits keep the value below 1000, so the conversion below cannot overflow and
  // its result needs no check.
  if (Text.empty() || Text.size() > 3 || !std::all_of(Text.begin(), Text.end(), Digit))
    return std::nullopt;
  int Value = 0;
  std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Value;
}

std::uint32_t ReadAddress(std::string_view Range, std::string_view Text)
{
  // This comes first because ParseDeviceAddress, called below in its decimal mode, would accept
  // "010" as 10.
  if (const std::string_view Group = LeadingZeroGroup(Text); !Group.empty())
    Refuse(Range, LeadingZeroWhy(Group));
  std::optional<TIPv4Octets> Octets;
  // The error is swallowed so that the caller gets an EAddressRangeError that quotes the whole
  // range; Octets then stays empty and is refused below.
  try {
    Octets = ParseDeviceAddress(Text);
  } catch (const EDeviceAddressError&) {
  }
  // ParseDeviceAddress reads a text with blanks or letters as a host name.
  const bool Plain = !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char C) {
    return (C >= '0' && C <= '9') || C == '.';
  });
  if (!Octets || !Plain)
    Refuse(Range, "\"" + std::string(Text) + "\" is no address of four numbers from 0 to 255");
  return AddressNumber(*Octets);
}

TAddressRange Network(std::uint32_t Address, int Prefix, std::string Text)
{
  // Shifting a 32-bit value by 32 is undefined, so prefix 0 has its own case.
  const std::uint32_t Mask = Prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - Prefix);
  TAddressRange Range{Address & Mask, (Address & Mask) | ~Mask, std::move(Text)};
  // A /30 keeps its two middle addresses. A /31 or /32 has no middle, and moving the ends would
  // put First above Last.
  if (Prefix < 31) {
    ++Range.First;
    --Range.Last;
  }
  return Range;
}

}  // namespace

std::uint32_t AddressNumber(const TIPv4Octets& Octets)
{
  return (std::uint32_t{Octets[0]} << 24) | (std::uint32_t{Octets[1]} << 16) | (std::uint32_t{Octets[2]} << 8) |
         Octets[3];
}

TIPv4Octets NumberOctets(std::uint32_t Address)
{
  return {static_cast<std::uint8_t>(Address >> 24), static_cast<std::uint8_t>(Address >> 16),
          static_cast<std::uint8_t>(Address >> 8), static_cast<std::uint8_t>(Address)};
}

TAddressRange ParseAddressRange(std::string_view Text)
{
  if (const auto Slash = Text.find('/'); Slash != std::string_view::npos) {
    const std::uint32_t Address = ReadAddress(Text, Text.substr(0, Slash));
    const std::optional<int> Prefix = SmallNumber(Text.substr(Slash + 1));
    if (!Prefix || *Prefix > 32)
      Refuse(Text, "the prefix after \"/\" must be a number from 16 to 32");
    // A prefix such as 8 is a valid number, so it gets a message about size instead of the one
    // above.
    if (*Prefix < MinRangePrefix)
      Refuse(Text, "a scan takes at most a /16 (65536 addresses); name smaller ranges");
    const std::uint32_t Mask = ~std::uint32_t{0} << (32 - *Prefix);
    return Network(Address, *Prefix, AddressText(NumberOctets(Address & Mask)) + "/" + std::to_string(*Prefix));
  }
  if (const auto Dash = Text.find('-'); Dash != std::string_view::npos) {
    const std::uint32_t First = ReadAddress(Text, Text.substr(0, Dash));
    const std::optional<int> End = SmallNumber(Text.substr(Dash + 1));
    // Tested before End, which is also empty for "020", so that the message can name the leading
    // zero.
    if (const std::string_view Group = LeadingZeroGroup(Text.substr(Dash + 1)); !Group.empty())
      Refuse(Text, LeadingZeroWhy(Group));
    if (!End || *End > 255)
      Refuse(Text, "the last group after \"-\" must be a number from 0 to 255");
    const std::uint32_t Last = (First & 0xFFFFFF00u) | static_cast<std::uint32_t>(*End);
    if (Last < First)
      Refuse(Text, "the last group after \"-\" is below the first address's");
    return {First, Last, AddressText(NumberOctets(First)) + "-" + std::to_string(*End)};
  }
  const std::uint32_t Address = ReadAddress(Text, Text);
  return {Address, Address, AddressText(NumberOctets(Address))};
}

// Takes prefixes below MinRangePrefix too, down to 0; the limit on size then falls to
// RangeAddresses.
TAddressRange NetworkRange(const TIPv4Octets& Address, int Prefix)
{
  const std::uint32_t Number = AddressNumber(Address);
  const std::uint32_t Mask = Prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - Prefix);
  return Network(Number, Prefix, AddressText(NumberOctets(Number & Mask)) + "/" + std::to_string(Prefix));
}

std::vector<std::uint32_t> RangeAddresses(const std::vector<TAddressRange>& Ranges)
{
  // Merged as intervals first, so that a list of large ranges is counted
  // before anything is allocated for it.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Spans;
  for (const TAddressRange& Range : Ranges)
    if (Range.First <= Range.Last)
      Spans.emplace_back(Range.First, Range.Last);
  // Sorted by first address, a span can only touch the last merged one, so one pass is enough.
  std::sort(Spans.begin(), Spans.end());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Merged;
  std::uint64_t Count = 0;
  for (const auto& Span : Spans) {
    if (!Merged.empty() && std::uint64_t{Span.first} <= std::uint64_t{Merged.back().second} + 1)
      Merged.back().second = std::max(Merged.back().second, Span.second);
    else
      Merged.push_back(Span);
  }
  for (const auto& Span : Merged)
    Count += std::uint64_t{Span.second} - Span.first + 1;
  if (Count > MaxScanAddresses)
    throw EAddressRangeError("the ranges hold " + std::to_string(Count) + " addresses; a scan takes at most " +
                             std::to_string(MaxScanAddresses));
  std::vector<std::uint32_t> Addresses;
  Addresses.reserve(static_cast<std::size_t>(Count));
  for (const auto& Span : Merged)
    for (std::uint64_t Address = Span.first; Address <= Span.second; ++Address)
      Addresses.push_back(static_cast<std::uint32_t>(Address));
  return Addresses;
}
