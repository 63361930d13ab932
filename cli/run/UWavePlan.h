// The waves of a send (--waves) and the failures a wave may have before the
// run stops (--max-failed): their texts read, and the devices shared out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A count of devices, or a percentage of them all.
struct TWaveSize {
  int Value = 0;
  bool Percent = false;

  bool operator==(const TWaveSize&) const = default;
};

// "1,10%,50%": counts from 1 on, percentages from 1% to 100%. Raises EUsage
// naming --waves and the value otherwise.
std::vector<TWaveSize> ParseWaves(const std::string& Text);

// The number of devices in each wave, in order, adding up to Devices: a
// percentage of the devices rounded up, the last size repeated until every
// device had its turn, the last wave what is left. No sizes: one wave of them all.
std::vector<std::size_t> WaveCounts(const std::vector<TWaveSize>& Sizes, std::size_t Devices);

// "2" or "10%": the most failures a wave may have, a count from 0 on or a
// percentage of the wave's devices from 0% to 100%. Raises EUsage naming
// --max-failed and the value otherwise.
TWaveSize ParseMaxFailed(const std::string& Text);

// More failures than Limit allows in a wave of WaveDevices devices.
bool TooManyFailures(const TWaveSize& Limit, std::size_t Failures, std::size_t WaveDevices);
