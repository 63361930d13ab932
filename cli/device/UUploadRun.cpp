/*
 * Runs one device's FTP upload and turns whatever happens into a TDeviceResult. Configure fills a
 * client made for this call, then connecting and storing run inside one try block, with Begin
 * recording and announcing each step. The catch blocks use that recorded step, the image position
 * and the kind of failure to choose the outcome, its text and whether another try makes sense.
 * Disconnecting and the totals come after all of these paths.
 */
#include "cli/device/UUploadRun.h"

#include "cli/device/UFailureText.h"
#include "cli/device/USystemLimit.h"

#include <chrono>
#include <exception>

namespace {

// Failures of the network, after which the device may answer another try.
bool NetworkFailure(TFtpFailure Kind)
{
  switch (Kind) {
  case TFtpFailure::Unreachable:
  case TFtpFailure::NoReply:
  case TFtpFailure::ConnectionLost:
  case TFtpFailure::NoDataConnection:
  case TFtpFailure::TransferBroken:
    return true;
  default:
    return false;
  }
}

void Configure(TFtpClient& Client, const std::string& Host, const TUploadSettings& Settings)
{
  Client.SetHost(Host);
  Client.SetPort(Settings.Port);
  Client.SetUsername(Settings.User);
  Client.SetPassword(Settings.Password);
  Client.SetTransferType(TFtpTransferType::Image);
  // An unset time-out is not passed on, so the client keeps its own; ReadTimeout sets both the
  // read and the reply wait.
  if (Settings.ReadTimeout) {
    Client.SetReadTimeout(*Settings.ReadTimeout);
    Client.SetReplyTimeout(*Settings.ReadTimeout);
  }
  if (Settings.DataConnectTimeout)
    Client.SetDataConnectTimeout(*Settings.DataConnectTimeout);
  if (Settings.TransferTimeout)
    Client.SetTransferTimeout(*Settings.TransferTimeout);
}

}  // namespace

TDeviceResult UploadImage(const TNamedDevice& Device, const TUploadSettings& Settings, const TPackageType& Type,
                          TImageReader& Image, TCancel& Cancel, const std::function<void(TStep)>& OnStep)
{
  const auto Start = std::chrono::steady_clock::now();
  const std::string& Host = Device.Host;
  TDeviceResult Result;
  Result.Host = Host;
  TFtpClient Client;
  Configure(Client, Device.Address ? AddressText(*Device.Address) : std::string(), Settings);
  // Checks for a stop first, so Step still names the last step begun when ECancelled is raised
  // here.
  const auto Begin = [&](TStep Step) {
    Cancel.Check();
    Result.Step = Step;
    OnStep(Step);
  };

  // Declared after Client and so destroyed before it: the client its callback refers to outlives
  // the scope.
  const TCancel::TScope Cut(Cancel, [&Client] { Client.Abort(); });
  try {
    Begin(TStep::Connect);
    if (!Device.Address)
      throw EFtpError("Cannot find the device \"" + Host + "\": " + Device.LookUpError.message(),
                      TFtpFailure::Unreachable);
    Client.Connect();
    Begin(TStep::Upload);
    Client.Store(Image, Type.RemoteName);
    Result.Outcome = TOutcome::Done;
  } catch (const EFtpError& Error) {
    // The image was wholly taken when the device's answer failed.
    if (Result.Step == TStep::Upload && Image.Size() > 0 && Image.Position() >= Image.Size())
      Result.Step = TStep::Confirm;
    // A stop aborts the client, which may surface as another kind of failure; asking Cancel as
    // well keeps it from being reported as failed.
    if (Error.Kind() == TFtpFailure::Cancelled || Cancel.Requested()) {
      MarkCancelled(Result);
    } else if (Error.Kind() == TFtpFailure::SystemLimit) {
      MarkSystemLimit(Result, Error.what());
    } else {
      // A connection lost at byte 400 of 1000 leaves the step at Upload and may be tried again; at
      // byte 1000 the step has become Confirm and it may not.
      Result.Outcome = TOutcome::Failed;
      Result.Error = UploadFailureText(Error.Kind(), {Host, Settings.Port, Type.RemoteName, Type.TypeText,
                                                      Client.DataPort(), Client.DataConnectTimeout(),
                                                      Image.Position(), Image.Size()});
      Result.Detail = Error.what();
      // Not once the device has the whole image, and not for a name that was not found.
      Result.Retryable = Result.Step != TStep::Confirm && Device.Address && NetworkFailure(Error.Kind());
    }
  } catch (const ECancelled&) {
    MarkCancelled(Result);
  } catch (const std::exception& Error) {
    Result.Outcome = TOutcome::Failed;
    Result.Error = UploadFailureText(TFtpFailure::Other, {});
    Result.Detail = Error.what();
  }
  Result.LocalAddress = Client.LocalAddress();
  Client.Disconnect();
  // Taken after failures too, so a broken upload reports how far the image was read.
  Result.Bytes = Image.Position();
  Result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  return Result;
}
