/*
 * Runs the device's two servers and turns uploads into version changes. The FTP server hands each
 * ended upload to Received, which judges it, stores it and, with a delay set, leaves a due time
 * and a package kind under FApplyMutex. Apply, on its own thread, waits for that pair, silences
 * the responder for the restart, moves on the versions in FOptions and scripts the responder from
 * them again. The destructor ends that thread before the members go.
 */
#include "simulator/UDeviceSimulator.h"

#include "stream/UReplaceFile.h"
#include "simulator/UServerPort.h"
#include "simulator/UUploadVerdict.h"
#include "package/UPackageLayout.h"
#include "package/UPackageType.h"
#include "version/UDeviceVersions.h"
#include "version/UVersionProtocol.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

using namespace VersionProtocol;

namespace {

// The header, the co-processor version, the main version (n = 5 only), the
// end byte.
std::vector<std::uint8_t> VersionReply(const TSimulatorOptions& Options)
{
  // Seven bytes here against ten in the full reply: the length byte has to change together with
  // the fields that follow the marker.
  if (Options.OldReply)
    return {AcknowledgeByte, CommandByte1, CommandByte2, CopOnlyLength, MarkerByte, Options.Cop, ReplyEndByte};
  return {AcknowledgeByte, CommandByte1,    CommandByte2,    CopAndMainLength, MarkerByte,
          Options.Cop,     Options.Main[0], Options.Main[1], Options.Main[2],  ReplyEndByte};
}

// Each query opens a socket of its own, so counting per client makes every
// query meet the same device: the repeats start afresh each time.
void ScriptVersions(TVersionResponder& Device, const TSimulatorOptions& Options)
{
  Device.SetScriptPerClient(true);
  Device.SetRecording(false);
  switch (Options.Misbehaviour) {
  case TVersionMisbehaviour::Silence:
    // Returning here, as for Skip, leaves version requests unscripted too.
    return;  // the responder is silent unless scripted
  case TVersionMisbehaviour::Skip:
    Device.ScriptHandshakes({}, TResponderAnswer::Code(SkipCode));
    return;
  case TVersionMisbehaviour::Repeat:
    // A RepeatCount of 2 gives two repeat codes, then the proceed code for each further handshake.
    Device.ScriptHandshakes(std::vector<TResponderAnswer>(static_cast<std::size_t>(Options.RepeatCount),
                                                     TResponderAnswer::Code(RepeatCode)),
                            TResponderAnswer::Code(ProceedCode));
    break;
  case TVersionMisbehaviour::None:
    Device.ScriptHandshakes({}, TResponderAnswer::Code(ProceedCode));
    break;
  }
  Device.ScriptRequests({}, TResponderAnswer::Raw(VersionReply(Options)));
}

// The main version also when the short reply leaves it out.
std::string VersionsLine(const TSimulatorOptions& Options)
{
  const TDeviceVersions Versions = Options.Versions();
  return "main firmware " + Versions.MainNumbers() + ", co-processor " + Versions.CopText();
}

}  // namespace

void NextVersions(TSimulatorOptions& Options, std::uint8_t Kind)
{
  if (Kind == PackageKindCop) {
    // 12 becomes 13, and 255 becomes 1 rather than 0, which the updater takes for no answer.
    Options.Cop = Options.NextCop ? *Options.NextCop : static_cast<std::uint8_t>(Options.Cop == 255 ? 1 : Options.Cop + 1);
  } else if (Options.NextMain) {
    std::copy(Options.NextMain->begin(), Options.NextMain->end(), Options.Main);
  } else if (Options.Main[1] < 255) {
    // A kind other than the co-processor's counts as a main image: 2.1.0 becomes 2.2.0, and
    // 2.255.0 carries over to 3.0.0.
    ++Options.Main[1];
  } else {
    Options.Main[0] = static_cast<std::uint8_t>(Options.Main[0] + 1);
    Options.Main[1] = 0;
  }
}

std::string BindFailureText(const char* Protocol, std::uint16_t Port, const std::string& Address,
                            const std::error_code& Error)
{
  std::string Text = std::string("cannot listen on ") + Protocol + " port " + std::to_string(Port) + " of " +
                     Address + ": " + Error.message();
  if (!Text.ends_with('.'))
    Text += '.';  // Windows' descriptions are sentences already
  if (const std::string Advice = BindAdvice(Error); !Advice.empty())
    Text += " " + Advice;
  return Text;
}

TDeviceSimulator::TDeviceSimulator(const TSimulatorOptions& Options, const std::string& FtpUser,
                                   const std::string& FtpPassword, TPrint Print, TPrint PrintStall)
    : FOptions(Options), FPrint(std::move(Print))
{
  // With an error code the call does not throw for a file system error, and a folder that already
  // exists is no error.
  std::error_code Error;
  std::filesystem::create_directories(FOptions.StoreFolder, Error);
  if (Error)
    throw std::runtime_error("cannot make the folder " + FOptions.StoreFolder + ": " + Error.message() + ".");

  const asio::ip::address_v4 Address = asio::ip::make_address_v4(FOptions.Address);
  // The socket error alone names neither port nor address, so it is raised again with both and the
  // advice.
  try {
    FDevice = std::make_unique<TVersionResponder>(FOptions.UdpPort, Address);
  } catch (const std::system_error& Failure) {
    throw std::runtime_error(BindFailureText("UDP", FOptions.UdpPort, FOptions.Address, Failure.code()));
  }
  ScriptVersions(*FDevice, FOptions);

  TFtpServerScript Script;
  Script.Greeting = {"220 Zarno device simulator ready"};
  Script.Login = TFtpServerLogin{FtpUser, FtpPassword};
  for (const TPackageType& Type : PackageTypes())
    Script.StoreNames.push_back(Type.RemoteName);
  Script.IdleTimeout = std::chrono::seconds(60);
  Script.KeepLog = false;
  Script.ResetDataAfter = PackageSizeLimit;  // no package is that large
  Script.StallDataAfter = FOptions.StallDataAfter;
  Script.LinkRate = FOptions.LinkRate;
  // The callback holds this, so the object must stay where it is. An upload may come as soon as
  // the server below exists, before the constructor has ended.
  Script.OnUpload = [this](const TFtpServerUpload& Upload) { Received(Upload); };
  if (PrintStall)
    Script.OnStall = [PrintStall](const std::string& Name, std::int64_t Size) {
      PrintStall(Name + ": stalled after " + std::to_string(Size) + " bytes, until the updater speaks");
    };
  try {
    FFtp = std::make_unique<TDeviceFtpServer>(std::move(Script), FOptions.FtpPort, Address);
  } catch (const std::system_error& Failure) {
    throw std::runtime_error(BindFailureText("TCP", FOptions.FtpPort, FOptions.Address, Failure.code()));
  }
  // Started last: had a later step thrown, the destructor of a still joinable std::thread would
  // end the program. An image that came in meanwhile is not lost, as Apply checks FApplyDue before
  // it sleeps.
  if (FOptions.ApplyAfter)
    FApplier = std::thread([this] { Apply(); });
}

TDeviceSimulator::~TDeviceSimulator()
{
  {
    // Set under the mutex, so that Apply cannot test the flag, miss the notification and then
    // sleep on. Without ApplyAfter there is no thread to join.
    std::lock_guard Lock(FApplyMutex);
    FStopping = true;
  }
  FApplyChanged.notify_all();
  if (FApplier.joinable())
    FApplier.join();
}

void TDeviceSimulator::Apply()
{
  std::unique_lock Lock(FApplyMutex);
  for (;;) {
    FApplyChanged.wait(Lock, [this] { return FStopping || FApplyDue; });
    // A further image before the due time starts the delay afresh.
    while (!FStopping && std::chrono::steady_clock::now() < *FApplyDue)
      FApplyChanged.wait_until(Lock, *FApplyDue);
    if (FStopping)
      return;
    // Cleared before the restart, so an image that comes during it sets a new due time and is
    // taken in the next round. The kind is copied because the wait below releases the mutex and
    // Received may overwrite it.
    FApplyDue.reset();
    const std::uint8_t Kind = FApplyKind;
    FDevice->ScriptHandshakes({});
    FDevice->ScriptRequests({});
    // Print runs here with FApplyMutex held and may run at the same moment on the FTP server's
    // thread, so it has to do its own locking.
    FPrint("restarting: no answers for " + std::to_string(FOptions.RestartTime.count()) + " ms");
    // Only stopping cuts the restart short; a notification for a new image does not.
    if (FApplyChanged.wait_for(Lock, FOptions.RestartTime, [this] { return FStopping; }))
      return;
    // Changes only Main and Cop, which Received does not read; the fields it reads without the
    // mutex stay as constructed.
    NextVersions(FOptions, Kind);
    ScriptVersions(*FDevice, FOptions);
    FPrint("restarted: " + VersionsLine(FOptions));
  }
}

void TDeviceSimulator::Received(const TFtpServerUpload& Upload)
{
  std::string Line = Upload.Name + ": " + std::to_string(Upload.Size) + " bytes, ";
  switch (Upload.End) {
  case TDataEnd::Reset:
    FPrint(Line + "incomplete: the data connection was reset; not kept");
    return;
  case TDataEnd::Failed:
    FPrint(Line + "incomplete: the data connection failed; not kept");
    return;
  case TDataEnd::EndOfFile:
    break;
  }
  // Only data that ended in order gets this far, so a cut upload never replaces a stored image.
  const std::string Verdict = UploadVerdict(Upload.Name, Upload.Data);
  Line += Verdict;
  // A bad image stays beside the good one, for a look at what came.
  const bool Good = Verdict == "good";
  const std::string Kept = Good ? Upload.Name : Upload.Name + ".bad";
  const std::string_view Image(reinterpret_cast<const char*>(Upload.Data.data()), Upload.Data.size());
  if (const std::string Failure = ReplaceFileContent(std::filesystem::path(FOptions.StoreFolder) / Kept, Image);
      !Failure.empty())
    Line += "; not kept: " + Failure;
  else if (!Good)
    Line += "; kept aside as " + Kept;
  else if (FOptions.ApplyAfter) {
    {
      // Due time and kind change under one lock, so Apply never pairs the time of one image with
      // the kind of another.
      std::lock_guard Lock(FApplyMutex);
      FApplyDue = std::chrono::steady_clock::now() + *FOptions.ApplyAfter;
      // The lookup cannot give null here: the verdict is "good" only for a name that has a package
      // type.
      FApplyKind = FindPackageTypeByRemoteName(Upload.Name)->Kind;
    }
    FApplyChanged.notify_all();
    Line += "; taking it in " + std::to_string(FOptions.ApplyAfter->count()) + " ms";
  }
  FPrint(Line);
}
