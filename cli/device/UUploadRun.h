// One device's upload, the road of the window's "Send": connect and log in,
// store the image under the remote name of its type, disconnect. Each device
// has an FTP client of its own; the image is shared.
#pragma once

#include "cli/device/UCancel.h"
#include "cli/device/UDeviceResult.h"
#include "cli/device/UHostList.h"
#include "net/UDeviceProtocol.h"
#include "stream/UImageReader.h"
#include "package/UPackageType.h"
#include "upload/UFtpClient.h"

#include <functional>
#include <optional>
#include <string>

struct TUploadSettings {
  std::uint16_t Port = DeviceFtpPort;
  std::string User;
  std::string Password;  // never shown
  // Unset: the FTP client's own time-outs, those of the window.
  std::optional<TFtpClient::TDuration> ReadTimeout;  // for a reply to begin and to end
  std::optional<TFtpClient::TDuration> DataConnectTimeout;
  std::optional<TFtpClient::TDuration> TransferTimeout;
};

// Stores the image under the remote name of Type. Never raises: every
// failure, a stop included, is in the result. OnStep is
// called as each step begins. Cancel's stop cuts the step under way. The
// upload goes to the device's address; a device whose name was not found
// fails to connect as the FTP client fails on a name it cannot find.
TDeviceResult UploadImage(const TNamedDevice& Device, const TUploadSettings& Settings, const TPackageType& Type,
                          TImageReader& Image, TCancel& Cancel, const std::function<void(TStep)>& OnStep);
