/*
 * Runs the devices wave by wave: each wave is a stretch of consecutive indices given to
 * RunDeviceSet, which returns once all of them have results. The failures are then counted and may
 * set StoppedAfter; from then on, or once a cancel is requested, the waves left are not run but
 * filled with ready-made results. So each device covered by the counts gets a result, and each
 * wave an entry in Waves.
 */
#include "cli/run/UWaveRun.h"

#include "cli/device/UFailureText.h"

#include <algorithm>

namespace {

// A device whose wave never began: not started, or cancelled after the stop.
TDeviceResult Unstarted(const std::string& Host, TOutcome Outcome, std::string Error)
{
  TDeviceResult Result;
  Result.Host = Host;
  Result.Outcome = Outcome;
  Result.Tries = 0;
  Result.Error = std::move(Error);
  return Result;
}

}  // namespace

TWaveRun RunWaves(const std::vector<std::string>& Hosts, const TWaveSettings& Settings, int Jobs, TReport& Report,
                  const TDeviceWork& Work, const TCancel& Cancel)
{
  TWaveRun Run;
  Run.Results.resize(Hosts.size());
  const int Waves = static_cast<int>(Settings.Counts.size());
  std::size_t First = 0;
  for (int Wave = 1; Wave <= Waves; ++Wave) {
    TWaveFacts Facts;
    Facts.Devices = Settings.Counts[static_cast<std::size_t>(Wave - 1)];
    std::vector<std::size_t> Set(Facts.Devices);
    // Counts 1 and 3 give the sets {0} and {1, 2, 3}.
    for (std::size_t I = 0; I < Set.size(); ++I)
      Set[I] = First + I;
    First += Facts.Devices;
    TWaveEvent Event{Wave, Waves, Facts.Devices, 0, false, Settings.MaxFailedText};

    // Asked once and kept: a stop that arrives during the wave must not keep its end from being
    // counted and reported.
    const bool Begins = !Run.StoppedAfter && !Cancel.Requested();
    if (Begins) {
      Facts.Started = Settings.Now();
      if (Settings.Announce)
        Report.WaveBegun(Event);
      RunDeviceSet(Set, Hosts, Jobs, Report, Work, Run.Results);
      Facts.Ended = Settings.Now();
    } else {
      const std::string Why = Run.StoppedAfter ? "wave " + std::to_string(*Run.StoppedAfter) +
                                                     " had more failures than --max-failed " +
                                                     Settings.MaxFailedText + " allows"
                                               : std::string(CancelledText);
      for (const std::size_t Device : Set) {
        Run.Results[Device] =
            Unstarted(Hosts[Device], Run.StoppedAfter ? TOutcome::NotStarted : TOutcome::Cancelled, Why);
        Report.Finished(Device, Run.Results[Device]);
      }
    }
    // Set only now, because RunDeviceSet replaces each device's whole result.
    for (const std::size_t Device : Set)
      Run.Results[Device].Wave = Wave;
    if (Begins) {
      // Cancelled devices do not count towards the limit.
      Facts.Failed = static_cast<std::size_t>(std::count_if(Set.begin(), Set.end(), [&](std::size_t Device) {
        return Run.Results[Device].Outcome == TOutcome::Failed;
      }));
      Event.Failed = Facts.Failed;
      // The last wave has none after it to stop, so it leaves StoppedAfter empty however many of
      // its devices failed.
      Event.Stops = Settings.MaxFailed && TooManyFailures(*Settings.MaxFailed, Facts.Failed, Facts.Devices) &&
                    Wave < Waves;
      if (Event.Stops)
        Run.StoppedAfter = Wave;
      if (Settings.Announce)
        Report.WaveEnded(Event);
    }
    Run.Waves.push_back(Facts);
  }
  Report.End(Run.Results);
  return Run;
}
