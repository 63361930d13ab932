// One device's send, every choice of the command line included: its
// versions read first where something depends on them (--verify,
// --skip-current, --dry-run), nothing sent to a device that reports the
// expected versions already (--skip-current) or in a dry run, these and the
// upload in one of the slots of --jobs, and the proof of the update
// (--verify) after the slot was given back.
#pragma once

#include "cli/device/UCancel.h"
#include "cli/device/UDeviceResult.h"
#include "cli/device/UHostList.h"
#include "cli/device/UUploadRun.h"
#include "cli/device/UUploadSlots.h"
#include "cli/device/UVerifyRun.h"
#include "package/UPackageType.h"
#include "stream/UImageReader.h"

#include <functional>

struct TSendChoices {
  bool Verify = false;       // the versions read again after the upload
  bool SkipCurrent = false;  // nothing for a device that reports the expected versions
  bool DryRun = false;       // the versions read, nothing sent

  bool ReadsVersionsFirst() const { return Verify || SkipCurrent || DryRun; }
};

// Never raises. A device whose versions cannot be read first is sent nothing
// with --verify unless versions are expected (there would be nothing to
// compare with); with --skip-current alone it is sent the image, as a device
// not known to be current. In a dry run it fails at the step versions: a
// send could not know what to do with it. Slots: none, the upload waits for
// no other.
TDeviceResult SendToDevice(const TNamedDevice& Device, const TUploadSettings& Upload, const TPackageType& Type,
                           TImageReader& Image, const TVerifySettings& Verify, const TSendChoices& Choices,
                           TUploadSlots* Slots, TCancel& Cancel, const std::function<void(TStep)>& OnStep);
