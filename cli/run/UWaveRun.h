// A send in waves (--waves): the devices in order, a wave at a time, each
// wave begun once the one before has ended, its verification included. A
// wave with more failures than --max-failed allows stops the run: the
// devices of the later waves end not started. The stop (Ctrl+C) ends the
// devices of the waves not begun cancelled, as a run without waves does.
#pragma once

#include "cli/device/UCancel.h"
#include "cli/device/UDeviceResult.h"
#include "cli/report/UReport.h"
#include "cli/run/UDeviceRun.h"
#include "cli/run/UWavePlan.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TWaveSettings {
  std::vector<std::size_t> Counts;    // the devices of each wave, in order; they add up to the hosts
  std::optional<TWaveSize> MaxFailed;  // none: no wave stops the run
  std::string MaxFailedText;           // as given, for the texts
  bool Announce = false;               // each wave's begin and end go to the report (--waves)
  std::function<std::chrono::system_clock::time_point()> Now = std::chrono::system_clock::now;
};

struct TWaveFacts {
  std::size_t Devices = 0;
  std::size_t Failed = 0;
  std::optional<std::chrono::system_clock::time_point> Started;  // none: it never began
  std::optional<std::chrono::system_clock::time_point> Ended;
};

struct TWaveRun {
  std::vector<TDeviceResult> Results;  // in the order of the hosts, each with its wave
  std::vector<TWaveFacts> Waves;
  std::optional<int> StoppedAfter;  // the wave whose failures stopped the run
};

// Jobs: the threads of each wave (RunDevices). The report's End comes once, after the last wave.
TWaveRun RunWaves(const std::vector<std::string>& Hosts, const TWaveSettings& Settings, int Jobs, TReport& Report,
                  const TDeviceWork& Work, const TCancel& Cancel);
