// The proof of an upload (send --verify): the versions read before the
// upload, the image sent, then the versions read again, with growing pauses,
// until they differ from those before (or are the expected ones) or the time
// is up. It proves what the version query reads, nothing more: a device that
// reports new versions has changed them; whether it runs the image this PC
// sent, the protocol does not say.
#pragma once

#include "cli/device/UCancel.h"
#include "cli/device/UDeviceResult.h"
#include "cli/device/UHostList.h"
#include "cli/device/UUploadRun.h"
#include "net/UDeviceProtocol.h"
#include "package/UPackageType.h"
#include "stream/UImageReader.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct TVerifySettings {
  static constexpr std::chrono::seconds DefaultTimeout{120};
  static constexpr std::chrono::milliseconds DefaultFirstPause{1000};
  static constexpr std::chrono::seconds DefaultLongestPause{8};

  std::uint16_t Port = DeviceVersionPort;  // the device's version responder
  // From the device's confirmation on; the last query may end after it.
  std::chrono::milliseconds Timeout = DefaultTimeout;
  // The pause before the first query after the upload; each further pause
  // doubles, up to LongestPause.
  std::chrono::milliseconds FirstPause = DefaultFirstPause;
  std::chrono::milliseconds LongestPause = DefaultLongestPause;
  // Set: "verified" means exactly these, also when they did not change.
  std::optional<std::array<int, 3>> ExpectMain;
  std::optional<int> ExpectCop;

  bool Expects() const { return ExpectMain || ExpectCop; }
};

// "2.2.0 / 13", "main firmware 2.2.0" or "co-processor 13": what Settings expect.
std::string ExpectedText(const TVerifySettings& Settings);

// Reads the versions after the upload into Result (done, with Versions as
// read before the upload, if they could be): Verified, or Failed at the step
// Verify with a text that says what the device reported last, or Cancelled.
// Never raises.
void VerifyUpload(const TNamedDevice& Device, const TVerifySettings& Settings, const TCancel& Cancel,
                  TDeviceResult& Result);

// The whole of send --verify for one device. A device whose versions cannot
// be read before the upload is sent nothing unless versions are expected:
// there would be nothing to compare with.
TDeviceResult SendAndVerify(const TNamedDevice& Device, const TUploadSettings& Upload, const TPackageType& Type,
                            TImageReader& Image, const TVerifySettings& Verify, TCancel& Cancel,
                            const std::function<void(TStep)>& OnStep);
