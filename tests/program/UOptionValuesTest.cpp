// The values that options of zarno-fwu and of the simulator take, read one
// way: a version of three numbers and seconds to the millisecond, with the
// one reason each program gives for a value it cannot take.
#include "program/UOptionValues.h"

#include <CLI/Error.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(OptionValues, AVersionIsThreeNumbersUpTo255)
{
  struct TCase {
    const char* Text;
    std::array<int, 3> Version;
  };
  // Leading zeros are read as decimal, so "020" is 20 and not octal 16. Both ends of the range, 0
  // and 255, are taken.
  const TCase Taken[] = {
      {"2.1.0", {2, 1, 0}}, {"0.0.255", {0, 0, 255}}, {"10.020.7", {10, 20, 7}}, {"255.255.255", {255, 255, 255}}};
  for (const TCase& Case : Taken)
    EXPECT_EQ(ParseVersionOption(Case.Text, "--main"), Case.Version) << Case.Text;

  // Too few or too many numbers, empty ones, 256 as the first value out of range, signs, blanks
  // and other separators. "0002" is refused for its four digits although its value would fit.
  const char* const Refused[] = {"",      "2.2",     "2.2.",   ".2.2",   "2..2",  "2.2.0.1", "2.256.0", "1.2.x",
                                 "+2.2.0", "2.-1.0", " 2.2.0", "2.2.0 ", "0002.2.0", "2,2,0"};
  // The whole message must match, with the option's name and the refused text quoted as given,
  // blanks included.
  for (const char* Text : Refused)
    EXPECT_THAT([&] { ParseVersionOption(Text, "--expect-main"); },
                testing::ThrowsMessage<CLI::ValidationError>("--expect-main takes a version of the form 2.2.0 (each "
                                                             "number 0 to 255), not \"" +
                                                             std::string(Text) + "\""))
        << Text;
}

TEST(OptionValues, SecondsFrom0ToAnHourToTheMillisecond)
{
  struct TCase {
    const char* Text;
    std::chrono::milliseconds Time;
  };
  // Decimals count by their place: "0.25" is 250 ms and "0.005" is 5 ms. The hour itself is still
  // in range, with or without decimals.
  const TCase Taken[] = {{"0", 0ms},       {"2", 2000ms},        {"0.25", 250ms},       {"0.005", 5ms},
                         {"1.5", 1500ms},  {"07", 7000ms},       {"3600", 3600000ms},   {"3600.000", 3600000ms},
                         {"0.0", 0ms}};
  for (const TCase& Case : Taken)
    EXPECT_EQ(ParseSecondsOption(Case.Text, "--apply-after"), Case.Time) << Case.Text;

  // "0.0001" is finer than a millisecond and is refused, not rounded to 0. A point needs digits on
  // both sides, and exponent and hexadecimal forms are not taken.
  const char* const Refused[] = {"",    "soon", "-1",   "-0.5",   "+2",     "2s",    ".",     ".5",    "5.",
                                 "0.0001", "3600.5", "3601", "10000", "1e3", "0x10", " 2",  "2 ", "1.2.3"};
  for (const char* Text : Refused)
    EXPECT_THAT([&] { ParseSecondsOption(Text, "--retry-pause"); },
                testing::ThrowsMessage<CLI::ValidationError>("--retry-pause takes seconds from 0 to 3600, such as 2 "
                                                             "or 0.25, not \"" +
                                                             std::string(Text) + "\""))
        << Text;
}

}  // namespace
