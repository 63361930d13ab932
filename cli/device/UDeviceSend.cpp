#include "cli/device/UDeviceSend.h"

#include "cli/device/UFailureText.h"
#include "cli/device/UVersionsRun.h"

#include <chrono>
#include <optional>

namespace {

using TClock = std::chrono::steady_clock;

// The upload, in a slot when there are slots; the stop while it waits for
// one ends the device cancelled, before it connected.
TDeviceResult UploadInSlot(const TNamedDevice& Device, const TUploadSettings& Upload, const TPackageType& Type,
                           TImageReader& Image, TUploadSlots* Slots, TCancel& Cancel,
                           const std::function<void(TStep)>& OnStep)
{
  if (!Slots)
    return UploadImage(Device, Upload, Type, Image, Cancel, OnStep);
  try {
    const TUploadSlots::THold Slot = Slots->Take(Cancel);
    return UploadImage(Device, Upload, Type, Image, Cancel, OnStep);
  } catch (const ECancelled&) {
    TDeviceResult Result;
    Result.Host = Device.Host;
    Result.Step = TStep::Connect;
    Result.Outcome = TOutcome::Cancelled;
    Result.Error = CancelledText;
    return Result;
  }
}

}  // namespace

TDeviceResult SendToDevice(const TNamedDevice& Device, const TUploadSettings& Upload, const TPackageType& Type,
                           TImageReader& Image, const TVerifySettings& Verify, const TSendChoices& Choices,
                           TUploadSlots* Slots, TCancel& Cancel, const std::function<void(TStep)>& OnStep)
{
  const auto Start = TClock::now();
  std::optional<TDeviceVersions> Before;
  if (Choices.ReadsVersionsFirst()) {
    TDeviceResult First = QueryVersions(Device, Verify.Port, Cancel, OnStep);
    if (First.Outcome == TOutcome::Cancelled || First.SystemLimit)
      return First;
    if (First.Versions && Choices.SkipCurrent && ReportsExpected(*First.Versions, Verify)) {
      First.Outcome = TOutcome::Current;
      return First;
    }
    if (Choices.DryRun) {
      if (First.Versions)
        First.Outcome = TOutcome::WouldSend;
      return First;
    }
    if (!First.Versions && Choices.Verify && !Verify.Expects()) {
      First.Outcome = TOutcome::Failed;
      First.Error = "no versions before the upload to compare with, so nothing was sent: " + First.Error;
      // No answer is the network's failure, which another try may mend; a
      // name that was not found is not.
      First.Retryable = Device.Address.has_value();
      return First;
    }
    Before = First.Versions;
  }
  TDeviceResult Result = UploadInSlot(Device, Upload, Type, Image, Slots, Cancel, OnStep);
  Result.Versions = Before;
  if (Result.Outcome == TOutcome::Done && Choices.Verify) {
    try {
      Cancel.Check();
      OnStep(TStep::Verify);
      VerifyUpload(Device, Verify, Cancel, Result);
    } catch (const ECancelled&) {
      Result.Step = TStep::Verify;
      Result.Outcome = TOutcome::Cancelled;
      Result.Error = CancelledText;
    }
  }
  Result.Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
  return Result;
}
