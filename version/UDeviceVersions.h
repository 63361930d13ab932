// The versions of a device's two firmwares as the version query reads them:
// the main firmware's three numbers and the co-processor's one. The window,
// the command-line updater and the simulated device all show them, judge
// them and compare them here.
#pragma once

#include <array>
#include <string>

struct TDeviceVersions {
  std::array<int, 3> Main{0, 0, 0};  // major, minor, build; 0.0.0: old device firmware, or no reply
  int Cop = 0;                       // 0: no versions were obtained

  // The co-processor version alone decides whether the device answered: a
  // reply that sets it to 0 is no answer, whatever its main version.
  bool Answered() const { return Cop != 0; }
  // Answered without its main version, as old device firmware does.
  bool Old() const { return Main == std::array<int, 3>{0, 0, 0}; }

  // The three numbers in decimal joined by ".": "2.1.0", "0.0.0" before any reply.
  std::string MainNumbers() const;
  // "2.1.0", or "Old version" for 0.0.0, as the window shows the main firmware.
  std::string MainText() const;
  // "12".
  std::string CopText() const;
  // "2.1.0 / 12", both at once.
  std::string ShortText() const;

  bool operator==(const TDeviceVersions&) const = default;
};

// The given main version minus the device's, both packed as major << 16 +
// minor << 8 + build, in 32-bit arithmetic that wraps: above 0 when the
// given one is newer, 0 when equal, below 0 when older, while minor and
// build stay below 256.
int CompareMainVersion(const std::array<int, 3>& Given, const std::array<int, 3>& Device);
// The given co-processor version minus the device's, wrapping likewise.
int CompareCopVersion(int Given, int Device);
