// The device's versions as every side shows and judges them: the texts, the
// co-processor version 0 that is no answer, and the comparisons.
#include "version/UDeviceVersions.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace {

TEST(DeviceVersions, TextsAndAnswer)
{
  struct TCase {
    const char* Name;
    TDeviceVersions Versions;
    bool Answered;
    const char* MainNumbers;
    const char* MainText;
    const char* ShortText;
  };
  const TCase Cases[] = {
      {"full reply", {{2, 1, 0}, 12}, true, "2.1.0", "2.1.0", "2.1.0 / 12"},
      {"numbers in decimal, no leading zeros", {{10, 0, 255}, 255}, true, "10.0.255", "10.0.255", "10.0.255 / 255"},
      {"co-processor only: old firmware", {{0, 0, 0}, 7}, true, "0.0.0", "Old version", "Old version / 7"},
      {"only the build set is not old", {{0, 0, 1}, 7}, true, "0.0.1", "0.0.1", "0.0.1 / 7"},
      {"before any reply", {}, false, "0.0.0", "Old version", "Old version / 0"},
      // The co-processor version alone decides, whatever the main version.
      {"co-processor 0 with a main version", {{1, 2, 10}, 0}, false, "1.2.10", "1.2.10", "1.2.10 / 0"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Case.Versions.Answered(), Case.Answered);
    EXPECT_EQ(Case.Versions.MainNumbers(), Case.MainNumbers);
    EXPECT_EQ(Case.Versions.MainText(), Case.MainText);
    EXPECT_EQ(Case.Versions.CopText(), std::to_string(Case.Versions.Cop));
    EXPECT_EQ(Case.Versions.ShortText(), Case.ShortText);
  }
}

// Packed into one integer, the given version minus the device's.
TEST(DeviceVersions, Comparisons)
{
  struct TCase {
    std::array<int, 3> Given;
    std::array<int, 3> Device;
    int Difference;
  };
  const TCase Main[] = {
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{1, 3, 0}, {1, 2, 255}, 1},
      {{1, 2, 3}, {1, 2, 4}, -1},
      {{0, 0, 0}, {1, 0, 0}, -65536},
      // Beyond what a reply holds, the difference wraps as 32-bit arithmetic does.
      {{0x7FFF, 0, 0}, {-1, 0, 0}, INT_MIN},
  };
  for (const TCase& Case : Main)
    EXPECT_EQ(CompareMainVersion(Case.Given, Case.Device), Case.Difference)
        << Case.Given[0] << "." << Case.Given[1] << "." << Case.Given[2];
  EXPECT_EQ(CompareCopVersion(13, 12), 1);
  EXPECT_EQ(CompareCopVersion(12, 12), 0);
  EXPECT_EQ(CompareCopVersion(0, 255), -255);
  EXPECT_EQ(CompareCopVersion(INT_MIN, 1), INT_MAX);
}

}  // namespace
