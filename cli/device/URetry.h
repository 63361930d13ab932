// Trying a device again (--retries): only after a failure that another try
// may mend, and never once the device has taken the whole image, which it
// may already be applying. A refusal by the device, a package it does not
// take, a failure of this PC and the stop end the device at once.
#pragma once

#include "cli/device/UCancel.h"
#include "cli/device/UDeviceResult.h"

#include <chrono>
#include <functional>

struct TRetrySettings {
  static constexpr std::chrono::milliseconds DefaultPause{5000};

  int Retries = 0;  // tries after the first
  std::chrono::milliseconds Pause = DefaultPause;  // between two tries
};

// Runs Try until its result is no retryable failure (TDeviceResult::Retryable),
// or until 1 + Retries tries have failed; OnRetry is told of each failed try
// that another follows, before the pause. The stop cuts the pause: the device
// is then cancelled. The result is the last try's, with the count of tries
// and the seconds of them all, pauses included.
TDeviceResult RunWithRetries(const TRetrySettings& Settings, TCancel& Cancel, const std::function<TDeviceResult()>& Try,
                             const std::function<void(const TDeviceResult& Failed, int NextTry, int Tries)>& OnRetry);
