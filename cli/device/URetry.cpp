#include "cli/device/URetry.h"

#include "cli/device/UFailureText.h"

#include <condition_variable>
#include <mutex>

namespace {

// Waits Pause, or less when the stop is asked for; true when it was.
bool PauseUnlessStopped(std::chrono::milliseconds Pause, TCancel& Cancel)
{
  std::mutex Lock;
  std::condition_variable Stopped;
  bool Cut = false;
  const TCancel::TScope Scope(Cancel, [&] {
    std::lock_guard Guard(Lock);
    Cut = true;
    Stopped.notify_all();
  });
  std::unique_lock Guard(Lock);
  return Stopped.wait_for(Guard, Pause, [&] { return Cut || Cancel.Requested(); });
}

}  // namespace

TDeviceResult RunWithRetries(const TRetrySettings& Settings, TCancel& Cancel, const std::function<TDeviceResult()>& Try,
                             const std::function<void(const TDeviceResult& Failed, int NextTry, int Tries)>& OnRetry)
{
  const auto Start = std::chrono::steady_clock::now();
  const int Tries = 1 + Settings.Retries;
  TDeviceResult Result;
  for (int Count = 1;; ++Count) {
    Result = Try();
    Result.Tries = Count;
    if (Result.Outcome != TOutcome::Failed || !Result.Retryable || Count == Tries)
      break;
    OnRetry(Result, Count + 1, Tries);
    if (PauseUnlessStopped(Settings.Pause, Cancel)) {
      Result.Outcome = TOutcome::Cancelled;
      Result.Error = CancelledText;
      Result.Detail.clear();
      break;
    }
  }
  Result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  return Result;
}
