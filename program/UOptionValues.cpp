/*
 * Turns option text into a version or a time, taking plain digits and dots only. Both parsers
 * split the text at its dots and pass each piece to one digit reader, then check the range
 * themselves. Text that doesn't fit gives an empty optional from the version reader and a
 * CLI::ValidationError from the two option parsers.
 */
#include "program/UOptionValues.h"

#include <CLI/Error.hpp>  // CLI::ValidationError alone: the whole of CLI11 costs seconds per unit

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

bool AllDigits(std::string_view Text)
{
  return Text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A number of one to MaxDigits digits, nothing else (no sign, no space).
bool ReadDigits(std::string_view Text, std::size_t MaxDigits, int& Value)
{
  // The empty check is needed because AllDigits accepts empty text. The digit limit also keeps
  // Value from overflowing: callers pass at most 4, so 9999 is the largest.
  if (Text.empty() || Text.size() > MaxDigits || !AllDigits(Text))
    return false;
  Value = 0;
  for (const char Digit : Text)
    Value = Value * 10 + (Digit - '0');
  return true;
}

}  // namespace

std::optional<std::array<int, 3>> ReadVersionText(const std::string& Text)
{
  std::array<int, 3> Version{};
  std::string_view Rest = Text;
  for (std::size_t Part = 0; Part < Version.size(); ++Part) {
    const std::size_t Dot = Part + 1 < Version.size() ? Rest.find('.') : Rest.size();
    if (Dot == std::string_view::npos || !ReadDigits(Rest.substr(0, Dot), 3, Version[Part]) || Version[Part] > 255)
      return std::nullopt;
    // After the last part Dot + 1 is past the end, and remove_prefix must not exceed the size.
    Rest.remove_prefix(std::min(Dot + 1, Rest.size()));
  }
  return Version;
}

std::array<int, 3> ParseVersionOption(const std::string& Text, const std::string& Option)
{
  if (const std::optional<std::array<int, 3>> Version = ReadVersionText(Text))
    return *Version;
  throw CLI::ValidationError(Option + " takes a version of the form 2.2.0 (each number 0 to 255), not \"" + Text +
                             "\"");
}

std::chrono::milliseconds ParseSecondsOption(const std::string& Text, const std::string& Option)
{
  constexpr int MaxSeconds = 3600;
  const std::string_view Given = Text;
  const std::size_t Point = Given.find('.');
  const std::string_view Fraction = Point == std::string_view::npos ? std::string_view() : Given.substr(Point + 1);
  int Seconds = 0;
  int Thousandths = 0;
  // A point needs digits on both sides: "2." and ".5" are refused.
  const bool Read = ReadDigits(Given.substr(0, Point), 4, Seconds) &&
                    (Point == std::string_view::npos || ReadDigits(Fraction, 3, Thousandths));
  // "0.25" is 250 thousandths, not 25.
  for (std::size_t Digits = Fraction.size(); Digits < 3; ++Digits)
    Thousandths *= 10;
  // "3600.000" passes, "3600.001" does not.
  if (!Read || Seconds > MaxSeconds || (Seconds == MaxSeconds && Thousandths > 0))
    throw CLI::ValidationError(Option + " takes seconds from 0 to " + std::to_string(MaxSeconds) +
                               ", such as 2 or 0.25, not \"" + Text + "\"");
  return std::chrono::milliseconds(std::int64_t{Seconds} * 1000 + Thousandths);
}
