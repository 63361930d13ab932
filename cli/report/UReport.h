// Where the command-line updater's events go: a live display on a terminal,
// plain lines otherwise, JSON lines for scripts. The device runner calls a
// report one call at a time, whatever thread the event comes from.
#pragma once

#include "cli/device/UDeviceResult.h"

#include <cstddef>
#include <vector>

class TReport {
public:
  virtual ~TReport() = default;

  // Device (an index into the hosts) began Step.
  virtual void StepBegun(std::size_t Device, TStep Step) = 0;
  // Device's try failed with Failed; try NextTry of Tries follows after the pause.
  virtual void Retrying(std::size_t /*Device*/, const TDeviceResult& /*Failed*/, int /*NextTry*/, int /*Tries*/) {}
  // Device's work has ended with Result.
  virtual void Finished(std::size_t Device, const TDeviceResult& Result) = 0;
  // About ten times a second while devices are at work.
  virtual void Tick() {}
  // Once, after the last result; Results in the order of the hosts.
  virtual void End(const std::vector<TDeviceResult>& Results) = 0;
};
