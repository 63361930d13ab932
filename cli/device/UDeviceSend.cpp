#include "cli/device/UDeviceSend.h"

#include "cli/device/UFailureText.h"
#include "cli/device/UVersionsRun.h"

#include <chrono>
#include <optional>

namespace {

using TClock = std::chrono::steady_clock;

// The versions first where something depends on them, then the upload
// unless they showed that nothing is to be sent: a result done once the
// device confirmed the image, with the versions read before it.
TDeviceResult ReadAndUpload(const TNamedDevice& Device, const TUploadSettings& Upload, const TPackageType& Type,
                            TImageReader& Image, const TVerifySettings& Verify, const TSendChoices& Choices,
                            TCancel& Cancel, const std::function<void(TStep)>& OnStep)
{
  if (!Choices.ReadsVersionsFirst())
    return UploadImage(Device, Upload, Type, Image, Cancel, OnStep);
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
  TDeviceResult Result = UploadImage(Device, Upload, Type, Image, Cancel, OnStep);
  Result.Versions = First.Versions;
  return Result;
}

}  // namespace

TDeviceResult SendToDevice(const TNamedDevice& Device, const TUploadSettings& Upload, const TPackageType& Type,
                           TImageReader& Image, const TVerifySettings& Verify, const TSendChoices& Choices,
                           TUploadSlots* Slots, TCancel& Cancel, const std::function<void(TStep)>& OnStep)
{
  const auto Start = TClock::now();
  const auto Work = [&] { return ReadAndUpload(Device, Upload, Type, Image, Verify, Choices, Cancel, OnStep); };
  TDeviceResult Result;
  if (!Slots) {
    Result = Work();
  } else {
    try {
      // Held from the versions read first to the device's confirmation: a
      // device waiting for its turn shows no step.
      const TUploadSlots::THold Slot = Slots->Take(Cancel);
      Result = Work();
    } catch (const ECancelled&) {
      Result.Host = Device.Host;
      Result.Step = Choices.ReadsVersionsFirst() ? TStep::Versions : TStep::Connect;
      Result.Outcome = TOutcome::Cancelled;
      Result.Error = CancelledText;
    }
  }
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
