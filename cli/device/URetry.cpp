/*
 * Runs one device's work in a loop, at least once, and replaces the seconds of the single try with
 * those of the whole loop.
 */
#include "cli/device/URetry.h"

#include "cli/device/UFailureText.h"

TDeviceResult RunWithRetries(const TRetrySettings& Settings, TCancel& Cancel, const std::function<TDeviceResult()>& Try,
                             const std::function<void(const TDeviceResult& Failed, int NextTry, int Tries)>& OnRetry)
{
  const auto Start = std::chrono::steady_clock::now();
  // Retries = 2 gives three tries; OnRetry then hears 2 of 3 and 3 of 3.
  const int Tries = 1 + Settings.Retries;
  TDeviceResult Result;
  for (int Count = 1;; ++Count) {
    Result = Try();
    Result.Tries = Count;
    if (Result.Outcome != TOutcome::Failed || !Result.Retryable || Count == Tries)
      break;
    OnRetry(Result, Count + 1, Tries);
    if (Cancel.Wait(Settings.Pause)) {
      // Result still holds the failed try here, so its count of tries survives.
      MarkCancelled(Result);
      break;
    }
  }
  Result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  return Result;
}
