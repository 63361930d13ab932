// Where the command-line updater's events go: a live display on a terminal,
// plain lines otherwise, JSON lines for scripts. The device runner calls a
// report one call at a time, whatever thread the event comes from.
#pragma once

#include "cli/device/UDeviceResult.h"

#include <cstddef>
#include <string>
#include <vector>

// A wave of a send (--waves), as it begins and as it ends.
struct TWaveEvent {
  int Wave = 1;  // from 1 on
  int Waves = 1;
  std::size_t Devices = 0;
  std::size_t Failed = 0;  // once it ended
  // Once it ended: it had more failures than --max-failed (Limit, as given)
  // allows, and no further wave starts.
  bool Stops = false;
  std::string Limit;
};

class TReport {
public:
  virtual ~TReport() = default;

  // Device (an index into the hosts) began Step.
  virtual void StepBegun(std::size_t Device, TStep Step) = 0;
  // Device's try failed with Failed; try NextTry of Tries follows after the pause.
  virtual void Retrying(std::size_t /*Device*/, const TDeviceResult& /*Failed*/, int /*NextTry*/, int /*Tries*/) {}
  // Device's work has ended with Result.
  virtual void Finished(std::size_t Device, const TDeviceResult& Result) = 0;
  // A wave begins, or has ended with every device of it (--waves only).
  virtual void WaveBegun(const TWaveEvent& /*Wave*/) {}
  virtual void WaveEnded(const TWaveEvent& /*Wave*/) {}
  // About ten times a second while devices are at work.
  virtual void Tick() {}
  // Once, after the last result; Results in the order of the hosts.
  virtual void End(const std::vector<TDeviceResult>& Results) = 0;
};
