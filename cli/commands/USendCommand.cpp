#include "cli/commands/USendCommand.h"

#include "cli/commands/UCommandRun.h"
#include "cli/commands/UOnlyFailed.h"
#include "cli/commands/UPackageInspect.h"
#include "cli/device/UDeviceSend.h"
#include "cli/device/UExitStatus.h"
#include "cli/device/URetry.h"
#include "cli/device/UTextEscape.h"
#include "cli/device/UUploadRun.h"
#include "cli/device/UVerifyRun.h"
#include "cli/report/UReportText.h"
#include "cli/run/UDeviceRun.h"
#include "cli/run/UWaveRun.h"
#include "package/UPackageLoader.h"
#include "program/UUsageError.h"
#include "stream/UImageReader.h"
#include "stream/UMemoryStream.h"
#include "version/UDeviceVersions.h"

#include <ZarnoBuildSettings.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace {

// The package, checked once, exactly as the window loads it; with --report
// also its file's facts. Nothing is sent when it is refused.
struct TSendPackage {
  TMemoryStream BinFile;
  TPackageInfo Info;
};

bool LoadSendPackage(const TFwuOptions& Options, TSendPackage& Package, TRunFacts& Run, const TConsole& Console)
{
  try {
    Package.Info = LoadPackage(Options.Package, Package.BinFile, ZarnoBuildSettings::PackageKey,
                               ZarnoBuildSettings::PackageIV);
    if (!Options.ReportFile.empty()) {
      Run.Package = PackageFileFacts(Options.Package);
      Run.Package->Type = Package.Info.Type->TypeText;
      Run.Package->RemoteName = Package.Info.Type->RemoteName;
      Run.Package->Version = Package.Info.VersionText;
      Run.Package->ImageSize = Package.BinFile.Size();
    }
  } catch (const std::exception& Error) {
    Console.Err << FwuProgram << ": " << Error.what() << std::endl;
    return false;
  }
  return true;
}

// "Sending it as zarno.bin to 4 devices, 2 at a time." or, in a dry run,
// what would be sent.
std::string SendingText(const TFwuOptions& Options, const TPackageType& Type, std::size_t Devices)
{
  const std::string Count = std::to_string(Devices) + (Devices == 1 ? " device" : " devices");
  const std::string AtATime =
      std::to_string(std::min<std::size_t>(Devices, static_cast<std::size_t>(Options.Jobs))) + " at a time";
  if (Options.DryRun)
    return "Dry run: nothing is sent; asking " + Count + " for their versions, " + AtATime +
           ", to say what a send of it as " + std::string(Type.RemoteName) + " would do.";
  std::string Text = std::string("Sending it as ") + Type.RemoteName + " to " + Count + ", " + AtATime;
  if (Options.SkipCurrent) {
    TVerifySettings Expected;
    Expected.ExpectMain = Options.ExpectMain;
    Expected.ExpectCop = Options.ExpectCop;
    Text += ", but to none that reports " + ExpectedText(Expected);
  }
  return Text + ".";
}

// " In 3 waves." with --waves.
std::string WavesText(const TFwuOptions& Options, std::size_t Waves)
{
  if (Options.WavesText.empty())
    return "";
  std::string Text = " In " + std::to_string(Waves) + (Waves == 1 ? " wave" : " waves");
  if (!Options.MaxFailedText.empty() && !Options.DryRun)
    Text += "; a wave with more than " + Options.MaxFailedText + " failed stops the run";
  return Text + ".";
}

// The line before the run: the package and where it goes. None with --json.
void SayPackage(const TFwuOptions& Options, const TSendPackage& Package, std::size_t Hosts, std::size_t WaveCount,
                const TConsole& Console)
{
  if (Options.Json)
    return;
  const TPackageType& Type = *Package.Info.Type;
  const std::string& Version = Package.Info.VersionText;
  Console.Out << "Package " << PrintableText(Options.Package) << ": " << Type.TypeText << ", version \""
              << PrintableLatin1(reinterpret_cast<const std::uint8_t*>(Version.data()), Version.size()) << "\", "
              << SizeText(Package.BinFile.Size()) << ". " << SendingText(Options, Type, Hosts)
              << WavesText(Options, WaveCount) << std::endl;
}

TUploadSettings UploadSettings(const TFwuOptions& Options)
{
  TUploadSettings Settings;
  Settings.Port = Options.FtpPort;
  Settings.User = ZarnoBuildSettings::FtpUser;
  Settings.Password = ZarnoBuildSettings::FtpPassword;
  if (Options.ReplyTimeoutMs)
    Settings.ReadTimeout = TFtpClient::TDuration(*Options.ReplyTimeoutMs);
  if (Options.DataConnectTimeoutMs)
    Settings.DataConnectTimeout = TFtpClient::TDuration(*Options.DataConnectTimeoutMs);
  if (Options.TransferTimeoutMs)
    Settings.TransferTimeout = TFtpClient::TDuration(*Options.TransferTimeoutMs);
  return Settings;
}

TVerifySettings VerifySettings(const TFwuOptions& Options)
{
  TVerifySettings Settings;
  Settings.Port = Options.UdpPort;
  Settings.Timeout = std::chrono::seconds(Options.VerifyTimeoutS);
  Settings.FirstPause = std::chrono::milliseconds(Options.VerifyIntervalMs);
  Settings.LongestPause = std::max(Settings.FirstPause, Settings.LongestPause);
  Settings.ExpectMain = Options.ExpectMain;
  Settings.ExpectCop = Options.ExpectCop;
  return Settings;
}

TRetrySettings RetrySettings(const TFwuOptions& Options)
{
  TRetrySettings Settings;
  Settings.Retries = Options.Retries;
  Settings.Pause = Options.RetryPause;
  return Settings;
}

// The threads of a send with --verify: each device waiting for its new
// versions holds one, beside the uploads; at most as many as --jobs allows.
constexpr std::size_t MostThreads = 256;

// The image to every device, wave by wave, side by side in a wave, each
// device with its tries.
TWaveRun SendToDevices(const TFwuOptions& Options, const TSendPackage& Package, const std::vector<TNamedDevice>& Devices,
                       const std::vector<std::size_t>& Counts, const TConsole& Console, TReportOutput& Output,
                       TCancel& Cancel)
{
  const std::vector<std::string> Hosts = HostsOf(Devices);
  // The image is held once, in BinFile; each device reads it with a position of its own.
  const std::span<const std::uint8_t> Image(Package.BinFile.Data(), static_cast<std::size_t>(Package.BinFile.Size()));
  std::vector<std::unique_ptr<TImageReader>> Readers;
  std::vector<const TStream*> Progress;
  for (std::size_t Device = 0; Device < Hosts.size(); ++Device) {
    Readers.push_back(std::make_unique<TImageReader>(Image));
    Progress.push_back(Readers.back().get());
  }
  const TPackageType& Type = *Package.Info.Type;
  const TUploadSettings Settings = UploadSettings(Options);
  const TVerifySettings Verify = VerifySettings(Options);
  const TRetrySettings Retry = RetrySettings(Options);
  const TSendChoices Choices{Options.Verify, Options.SkipCurrent, Options.DryRun};
  // --jobs bounds the uploads; a device waiting for its new versions holds
  // a thread but no upload slot.
  TUploadSlots Slots(Options.Jobs);
  const int Threads =
      Options.Verify ? std::max(Options.Jobs, static_cast<int>(std::min(Hosts.size(), MostThreads))) : Options.Jobs;
  TWaveSettings Waves;
  Waves.Counts = Counts;
  // A dry run sends nothing that could fail: every wave is shown.
  if (!Options.DryRun)
    Waves.MaxFailed = Options.MaxFailed;
  Waves.MaxFailedText = Options.MaxFailedText;
  Waves.Announce = !Options.WavesText.empty();
  const std::unique_ptr<TReport> Report = MakeWatchedReport(Options, Console, Output, Hosts, std::move(Progress));
  const auto Work = [&](std::size_t Device, const TDeviceProgress& OnStep) {
    // A try that failed before the device had the whole image is tried
    // again whole, the reading of the versions before it included.
    const auto Try = [&] {
      return SendToDevice(Devices[Device], Settings, Type, *Readers[Device], Verify, Choices, &Slots, Cancel, OnStep);
    };
    return RunWithRetries(Retry, Cancel, Try, OnStep.Retrying);
  };
  return RunWaves(Hosts, Waves, Threads, *Report, Work, Cancel);
}

}  // namespace

int RunSend(const TFwuOptions& Given, const TConsole& Console, TReportOutput& Output, TCancel& Cancel,
            const TNameLookUp& LookUp)
{
  CheckReportPlace(Given.ReportFile, Given.Package, Given.HostsFile);
  TRunFacts Run;
  Run.Command = "send";
  Run.Started = std::chrono::system_clock::now();
  Run.Verify = Given.Verify;
  Run.DryRun = Given.DryRun;
  Run.SkipCurrent = Given.SkipCurrent;
  Run.MaxFailed = Given.MaxFailedText;
  TFwuOptions Options = Given;
  if (!Options.OnlyFailed.empty())
    if (const std::optional<int> Status = TakeOnlyFailed(Options, Console))
      return *Status;
  Run.Verify = Options.Verify;
  Run.ExpectMain = Options.ExpectMain;
  Run.ExpectCop = Options.ExpectCop;
  const std::vector<TNamedDevice> Devices = CollectHosts(Options, LookUp, Cancel);
  TSendPackage Package;
  if (!LoadSendPackage(Options, Package, Run, Console))
    return FwuExit::Refused;
  const std::vector<std::size_t> Waves = WaveCounts(Options.Waves, Devices.size());
  TReportOutput::BeforeWrite();
  SayPackage(Options, Package, Devices.size(), Waves.size(), Console);
  Output.Check();
  const TWaveRun Sent = SendToDevices(Options, Package, Devices, Waves, Console, Output, Cancel);
  for (const TWaveFacts& Wave : Sent.Waves)
    Run.Waves.push_back({Wave.Devices, Wave.Failed, Wave.Started, Wave.Ended});
  Run.StoppedAfterWave = Sent.StoppedAfter;
  return WithRunReport(EndOfRun(Sent.Results, Console), Options, std::move(Run), Devices, Sent.Results, Console);
}
