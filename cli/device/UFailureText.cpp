/*
 * Builds the texts that a device's result carries when an upload or version query fails or is
 * cancelled. The sentences are assembled from the arguments alone, except that the system limit's
 * wording comes from SystemLimitText. MarkCancelled is the one function here that changes a result
 * instead of returning text.
 */
#include "cli/device/UFailureText.h"

#include "cli/device/USystemLimit.h"

namespace {

// What to check when a device does not answer at all.
const char CheckTheDevice[] = ": check the address, that the device is on and that this PC is in its subnet.";

}  // namespace

std::string DurationText(std::chrono::milliseconds Duration)
{
  // The remainder decides the unit, so nothing is rounded: 2000 gives "2 s", 1500 gives "1500 ms",
  // and 0 gives "0 s".
  const auto Count = Duration.count();
  if (Count % 1000 == 0)
    return std::to_string(Count / 1000) + " s";
  return std::to_string(Count) + " ms";
}

std::string UploadFailureText(TFtpFailure Kind, const TUploadFailureContext& C)
{
  // Only the TransferBroken sentence uses this, for example "4096 of 10000 bytes".
  const std::string Taken = std::to_string(C.BytesTaken) + " of " + std::to_string(C.ImageSize) + " bytes";
  switch (Kind) {
  case TFtpFailure::Unreachable:
    return "Cannot reach the device at " + C.Host + " on FTP port " + std::to_string(C.FtpPort) + CheckTheDevice;
  case TFtpFailure::LoginRefused:
    return "The device refused the login: its FTP user name or password is not the one this updater was "
           "built with. Use the updater built for these devices.";
  case TFtpFailure::StoreRefused:
    return "The device refused the file name " + C.RemoteName + " (the name for " + C.TypeText +
           " packages): check that this package is meant for this device.";
  case TFtpFailure::NoDataConnection:
    // In this case the device connects back to the PC, so DataPort is a port of this PC, while
    // FtpPort above is one of the device.
    return "The device did not open the data connection to port " + std::to_string(C.DataPort) +
           " of this PC within " + DurationText(C.DataConnectTimeout) +
           ". The most common cause is a firewall on this PC refusing the device's connection back to that "
           "port: allow incoming TCP connections from " + C.Host + " to this program, then send again.";
  case TFtpFailure::TransferBroken:
    return "The transfer broke off after " + Taken +
           ": check the cable and that the device stays on, then send again.";
  case TFtpFailure::NotConfirmed:
    return "The device took the whole image but did not confirm it: it may have found it unusable. Check "
           "that the package is meant for this device, then send again.";
  case TFtpFailure::NoReply:
    return "The device stopped answering on its FTP connection: check that it is on and not busy, then "
           "send again.";
  case TFtpFailure::ConnectionLost:
    return "The device closed or lost the FTP connection: check the cable and the device, then send again.";
  case TFtpFailure::Cancelled:
    return CancelledText;
  case TFtpFailure::SystemLimit:
    return SystemLimitText();
  // Leaves the switch for the general sentence below it, which also covers a value that matches no
  // case.
  case TFtpFailure::Other:
    break;
  }
  return "The upload failed.";
}

std::string NoVersionsText(const std::string& Host, std::uint16_t UdpPort)
{
  // CheckTheDevice brings its own leading colon and closing full stop, so the text before it ends
  // bare.
  return "Connection failed. No valid answer from " + Host + " on UDP port " + std::to_string(UdpPort) +
         CheckTheDevice;
}

std::string QueryFailureText(const std::string& Host, std::uint16_t UdpPort)
{
  return "Cannot ask " + Host + " for its versions on UDP port " + std::to_string(UdpPort) + CheckTheDevice;
}

void MarkCancelled(TDeviceResult& Result)
{
  // Step, Host and the other fields stay as they were. The detail is cleared because Result may
  // still hold a failed try's, as when the stop cuts the pause in RunWithRetries.
  Result.Outcome = TOutcome::Cancelled;
  Result.Error = CancelledText;
  Result.Detail.clear();
}
