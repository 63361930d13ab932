/*
 * Runs one command, inspect, versions, send or scan, from its arguments to its exit status. RunFwu
 * parses the arguments, picks the command and turns exceptions into a status. Versions and send
 * check the place of the report, collect the devices, do the work of each through RunDevices and
 * hand the results to EndOfRun and then WithRunReport. Send also loads the package before the
 * first upload, and its devices share that one image in memory. Devices, hosts and readers are
 * matched by index, so they must stay in the same order.
 */
#include "cli/UFwuProgram.h"

#include "cli/UDeviceRun.h"
#include "cli/UFwuCommandLine.h"
#include "cli/UHostList.h"
#include "stream/UImageReader.h"
#include "cli/UJsonReport.h"
#include "cli/UPackageInspect.h"
#include "cli/UPlainReport.h"
#include "cli/UReportOutput.h"
#include "cli/UReportPlace.h"
#include "cli/UReportText.h"
#include "cli/URetry.h"
#include "cli/URunReport.h"
#include "cli/UScanRun.h"
#include "cli/USystemLimit.h"
#include "cli/UTextEscape.h"
#include "cli/UUploadRun.h"
#include "cli/UVerifyRun.h"
#include "program/UUsageError.h"
#include "cli/UVersionsRun.h"
#include "program/UToolCommandLine.h"
#include "package/UPackageLoader.h"
#include "stream/UMemoryStream.h"

#include <ZarnoBuildSettings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

const char Program[] = "zarno-fwu";

// Every name is looked up here, once, before anything is sent. Once the stop
// is asked for, no further name is: those devices are reported cancelled with
// the others.
std::vector<TNamedDevice> CollectHosts(const TFwuOptions& Options, const TNameLookUp& LookUp, const TCancel& Cancel)
{
  // Hosts of the command line come first, with an empty origin, then those of the hosts file with
  // the line each stands on; messages about a device use that origin.
  std::vector<THostEntry> Entries;
  for (const std::string& Host : Options.Hosts)
    Entries.push_back({Host, ""});
  if (!Options.HostsFile.empty())
    for (THostEntry& Entry : ReadHostsFile(Options.HostsFile))
      Entries.push_back(std::move(Entry));
  // Ctrl+C while the hosts file was read ends the run before any device hears of it.
  Cancel.Check();
  return CheckHosts(Entries, [&](const std::string& Name) {
    // This throw does not end the run: CheckHosts catches the system_error and keeps its code as
    // the LookUpError of that device, so the list stays complete and in order.
    if (Cancel.Requested())
      throw std::system_error(std::make_error_code(std::errc::operation_canceled));
    return LookUp(Name);
  });
}

// The devices as the technician named them: what the reports show.
std::vector<std::string> HostsOf(const std::vector<TNamedDevice>& Devices)
{
  std::vector<std::string> Hosts;
  for (const TNamedDevice& Device : Devices)
    Hosts.push_back(Device.Host);
  return Hosts;
}

// JSON wins over the terminal, so --json gives the same output in a terminal as in a pipe. Only
// the terminal report takes Images, the readers whose positions show the progress.
std::unique_ptr<TReport> MakeReport(const TFwuOptions& Options, const TConsole& Console,
                                    const std::vector<std::string>& Hosts, std::vector<const TStream*> Images)
{
  if (Options.Json)
    return std::make_unique<TJsonReport>(Console.Out);
  if (Console.Terminal)
    return std::make_unique<TTerminalReport>(Console.Out, Hosts, std::move(Images), *Console.Terminal);
  return std::make_unique<TPlainReport>(Console.Out, Hosts);
}

std::unique_ptr<TReport> MakeWatchedReport(const TFwuOptions& Options, const TConsole& Console,
                                           TReportOutput& Output, const std::vector<std::string>& Hosts,
                                           std::vector<const TStream*> Images)
{
  return std::make_unique<TWatchedReport>(MakeReport(Options, Console, Hosts, std::move(Images)), Output);
}

// The exit status of a run, after one line for the devices that met the
// system's limit of files and sockets: the report shows each, this says why.
int EndOfRun(const std::vector<TDeviceResult>& Results, const TConsole& Console)
{
  // Counts devices, not tries: each result carries the flag at most once.
  const auto Limited =
      std::count_if(Results.begin(), Results.end(), [](const TDeviceResult& R) { return R.SystemLimit; });
  if (Limited > 0)
    Console.Err << Program << ": " << SystemLimitSummary(static_cast<std::size_t>(Limited)) << std::endl;
  return RunExitCode(Results);
}

// The run's report (--report), once every device has its result. A report
// that cannot be written is said in one line and fails a run that was done.
int WithRunReport(int Status, const TFwuOptions& Options, TRunFacts Run, const std::vector<TNamedDevice>& Devices,
                  const std::vector<TDeviceResult>& Results, const TConsole& Console)
{
  if (Options.ReportFile.empty())
    return Status;
  // Taken before the writing starts, so the time spent on the report is not counted. Run is a
  // copy, and the caller's facts stay as they were.
  Run.Ended = std::chrono::system_clock::now();
  const std::string Failure = WriteRunReport(Options.ReportFile, Run, Devices, Results);
  if (Failure.empty())
    return Status;
  Console.Err << Program << ": the report was not written: " << PrintableText(Failure) << std::endl;
  // Only a status of 0 turns into 1; a run that already failed keeps its own status, which says
  // more than the missing report.
  return Status == 0 ? 1 : Status;
}

// What --only-failed sends: the devices of the report that did not end
// well, and the report's package unless one is named, which must still be
// the package of that report. Empty hosts: every device ended well.
struct TOnlyFailed {
  // The hosts to send to again, as ReadFailedDevices gives them.
  std::vector<std::string> Hosts;
  // The total for the message, as in "3 of 10 devices did not end well".
  std::size_t Devices = 0;
  // The package named in the options, or else the file named by the report.
  std::string Package;
  std::string Refusal;  // why the report's package is not taken; exit status 2
};

// Combines the report of an earlier run with the options. A report that cannot serve for want of a
// package name raises EUsage; a package that cannot be read or has changed comes back as Refusal,
// so that RunSend can print it and end with 2.
TOnlyFailed ReadOnlyFailed(const TFwuOptions& Options)
{
  const TFailedDevices Failed = ReadFailedDevices(Options.OnlyFailed, "--only-failed");
  TOnlyFailed Only{Failed.Hosts, Failed.Devices, Options.Package, {}};
  // Both cases need nothing more from the report: with no host left there is nothing to send, and
  // a package named by the user is taken without comparing its SHA-256.
  if (Only.Hosts.empty() || !Only.Package.empty())
    return Only;
  if (!Failed.Package)
    throw EUsage("--only-failed: " + Options.OnlyFailed + " names no package: name the PACKAGE to send");
  Only.Package = Failed.Package->File;
  std::string Sha256;
  try {
    Sha256 = PackageFileFacts(Only.Package).Sha256;
  } catch (const std::exception& Error) {
    // Kept as a refusal here, because an exception that reached RunFwu would end with status 1
    // instead of 2.
    Only.Refusal = Error.what();
    return Only;
  }
  // The path alone does not prove that the file is still the same; a package rebuilt under its old
  // name is stopped here, before any device gets it.
  if (Sha256 != Failed.Package->Sha256)
    Only.Refusal = Only.Package + " is not the package of that report (its SHA-256 has changed since): name "
                   "the PACKAGE to send it anyway";
  return Only;
}

int RunInspect(const TFwuOptions& Options, const TConsole& Console)
{
  // A package that is refused and one that raises an error both give 2. The exception is caught
  // here because RunFwu would turn it into 1.
  try {
    return InspectPackage(Options.Package, Console.Out, ZarnoBuildSettings::PackageKey,
                          ZarnoBuildSettings::PackageIV)
               ? 0
               : 2;
  } catch (const std::exception& Error) {
    Console.Err << Program << ": " << Error.what() << std::endl;
    return 2;
  }
}

int RunVersions(const TFwuOptions& Options, const TConsole& Console, TReportOutput& Output, TCancel& Cancel,
                const TNameLookUp& LookUp)
{
  // Done before any name is looked up, so a bad report path costs no waiting. This command has no
  // package, hence the empty argument.
  CheckReportPlace(Options.ReportFile, {}, Options.HostsFile);
  TRunFacts Run{"versions", std::chrono::system_clock::now(), {}, {}, false};
  const std::vector<TNamedDevice> Devices = CollectHosts(Options, LookUp, Cancel);
  const std::vector<std::string> Hosts = HostsOf(Devices);
  const std::unique_ptr<TReport> Report = MakeWatchedReport(Options, Console, Output, Hosts, {});
  // Hosts was made from Devices in the same order, so the index RunDevices passes means the same
  // device in both.
  const auto Results = RunDevices(Hosts, Options.Jobs, *Report, [&](std::size_t Device, const auto& OnStep) {
    return QueryVersions(Devices[Device], Options.UdpPort, Cancel, OnStep);
  });
  return WithRunReport(EndOfRun(Results, Console), Options, std::move(Run), Devices, Results, Console);
}

// Gathers port, login and time limits for the uploads. A time limit that was not given keeps the
// default of TUploadSettings.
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
  // Keeps the longest pause from being shorter than the first. With a longest pause of 5 s, a
  // first pause of 8 s raises it to 8 s, while one of 2 s leaves it at 5 s. FirstPause must be set
  // before this line.
  Settings.LongestPause = std::max(Settings.FirstPause, Settings.LongestPause);
  Settings.ExpectMain = Options.ExpectMain;
  Settings.ExpectCop = Options.ExpectCop;
  return Settings;
}

TRetrySettings RetrySettings(const TFwuOptions& Options)
{
  TRetrySettings Settings;
  Settings.Retries = Options.Retries;
  // Rounded to the nearest millisecond, not cut off: 0.0016 s is 1.6 ms and gives 2 ms.
  Settings.Pause = std::chrono::milliseconds(std::llround(Options.RetryPauseSeconds * 1000.0));
  return Settings;
}

// Everything that can refuse the run comes before RunDevices: the report's place, the earlier
// report, the hosts and the package. Until then no device has been sent anything, and a refused
// package ends with 2.
int RunSend(const TFwuOptions& Given, const TConsole& Console, TReportOutput& Output, TCancel& Cancel,
            const TNameLookUp& LookUp)
{
  CheckReportPlace(Given.ReportFile, Given.Package, Given.HostsFile);
  TRunFacts Run{"send", std::chrono::system_clock::now(), {}, {}, Given.Verify};
  // A copy, because --only-failed replaces the hosts and the package below, while Given keeps what
  // the user typed for the messages.
  TFwuOptions Options = Given;
  if (!Given.OnlyFailed.empty()) {
    const TOnlyFailed Only = ReadOnlyFailed(Given);
    TReportOutput::BeforeWrite();
    // Tested before the refusal: with no host left the package is not needed, and ReadOnlyFailed
    // has not looked at it.
    if (Only.Hosts.empty()) {
      // With --json: no device, no line.
      if (!Options.Json)
        Console.Out << "Every device of " << PrintableText(Given.OnlyFailed) << " ended well: nothing to send."
                    << std::endl;
      return 0;
    }
    if (!Only.Refusal.empty()) {
      Console.Err << Program << ": " << PrintableText(Only.Refusal) << std::endl;
      return 2;
    }
    if (!Options.Json)
      Console.Out << "Report " << PrintableText(Given.OnlyFailed) << ": " << Only.Hosts.size() << " of "
                  << Only.Devices << " devices did not end well; sending to those again." << std::endl;
    Options.Hosts = Only.Hosts;
    Options.Package = Only.Package;
    // Checked a second time because the package may have become known only from the earlier
    // report, and the new report must not overwrite it.
    CheckReportPlace(Options.ReportFile, Options.Package, Options.HostsFile);
  }
  const std::vector<TNamedDevice> Devices = CollectHosts(Options, LookUp, Cancel);
  const std::vector<std::string> Hosts = HostsOf(Devices);
  // Checked once, exactly as the window loads it; nothing is sent when it is refused.
  TMemoryStream BinFile;
  TPackageInfo Package;
  try {
    Package = LoadPackage(Options.Package, BinFile, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
  } catch (const std::exception& Error) {
    Console.Err << Program << ": " << Error.what() << std::endl;
    return 2;
  }
  // Refers to what Package.Type points to, so it is taken only after LoadPackage has returned
  // without an exception.
  const TPackageType& Type = *Package.Type;
  // The facts, SHA-256 among them, are worked out only when a report was asked for. A failure here
  // still comes before the first upload and ends with 2.
  if (!Options.ReportFile.empty()) {
    try {
      Run.Package = PackageFileFacts(Options.Package);
    } catch (const std::exception& Error) {
      Console.Err << Program << ": " << Error.what() << std::endl;
      return 2;
    }
    // PackageFileFacts must have been assigned first: these lines add to that value what only the
    // loaded package tells. ImageSize is the size of the image in BinFile, not of the package
    // file.
    Run.Package->Type = Type.TypeText;
    Run.Package->RemoteName = Type.RemoteName;
    Run.Package->Version = Package.VersionText;
    Run.Package->ImageSize = BinFile.Size();
  }
  TReportOutput::BeforeWrite();
  // Kept out of --json, whose output holds JSON lines only. The number at a time is the smaller of
  // hosts and jobs: 3 hosts with 8 jobs say "3 at a time".
  if (!Options.Json)
    Console.Out << "Package " << PrintableText(Options.Package) << ": " << Type.TypeText << ", version \""
                << PrintableLatin1(reinterpret_cast<const std::uint8_t*>(Package.VersionText.data()),
                                   Package.VersionText.size())
                << "\", " << SizeText(BinFile.Size()) << ". Sending it as " << Type.RemoteName << " to "
                << Hosts.size() << (Hosts.size() == 1 ? " device" : " devices") << ", "
                << std::min<std::size_t>(Hosts.size(), static_cast<std::size_t>(Options.Jobs)) << " at a time."
                << std::endl;
  Output.Check();

  // The image is held once, in BinFile; each device reads it with a position of its own.
  const std::span<const std::uint8_t> Image(BinFile.Data(), static_cast<std::size_t>(BinFile.Size()));
  // Held by pointer so that each reader keeps its address while the vector grows; Progress stores
  // those addresses.
  std::vector<std::unique_ptr<TImageReader>> Readers;
  std::vector<const TStream*> Progress;
  for (std::size_t Device = 0; Device < Hosts.size(); ++Device) {
    Readers.push_back(std::make_unique<TImageReader>(Image));
    Progress.push_back(Readers.back().get());
  }
  const TUploadSettings Settings = UploadSettings(Options);
  const TVerifySettings Verify = VerifySettings(Options);
  const TRetrySettings Retry = RetrySettings(Options);
  // Declared after Readers and BinFile and therefore destroyed before them, so the progress
  // pointers it was given stay valid for its whole life.
  const std::unique_ptr<TReport> Report = MakeWatchedReport(Options, Console, Output, Hosts, std::move(Progress));
  const auto Results = RunDevices(Hosts, Options.Jobs, *Report, [&](std::size_t Device, const auto& OnStep) {
    // A try that failed before the device had the whole image is tried
    // again whole, the reading of the versions before it included.
    const auto Try = [&] {
      if (Options.Verify)
        return SendAndVerify(Devices[Device], Settings, Type, *Readers[Device], Verify, Cancel, OnStep);
      return UploadImage(Devices[Device], Settings, Type, *Readers[Device], Cancel, OnStep);
    };
    return RunWithRetries(Retry, Cancel, Try, OnStep.Retrying);
  });
  // EndOfRun is evaluated as an argument, before WithRunReport starts: the line about the system's
  // limit therefore precedes one about a report that was not written.
  return WithRunReport(EndOfRun(Results, Console), Options, std::move(Run), Devices, Results, Console);
}

}  // namespace

int RunFwu(const std::vector<std::string>& Arguments, const TConsole& Console, TCancel& Cancel,
           const TNameLookUp& LookUp, const TAdapterList& Adapters)
{
  TFwuOptions Options;
  CLI::App App("", Program);
  DescribeFwuCommandLine(App, Options);
  // A status here means the parser has already settled the call, and no command is run.
  if (const std::optional<int> Status = ParseToolCommandLine(App, Arguments, Console.Out, Console.Err))
    return *Status;
  TReportOutput Output(Console.Out, Console.Err, Program);
  try {
    // Inside the try block, so that an EUsage raised here ends as a usage error like those of the
    // commands.
    FinishOptions(App, Options);
    // Each command's status passes through Output.ExitStatus, which has the last word on it; a new
    // command needs the same.
    switch (Options.Command) {
    case TFwuCommand::Inspect:
      TReportOutput::BeforeWrite();
      return Output.ExitStatus(RunInspect(Options, Console));
    case TFwuCommand::Versions:
      return Output.ExitStatus(RunVersions(Options, Console, Output, Cancel, LookUp));
    case TFwuCommand::Send:
      return Output.ExitStatus(RunSend(Options, Console, Output, Cancel, LookUp));

    case TFwuCommand::Scan:
      return Output.ExitStatus(RunScan(Options, Console, Output, Cancel, Adapters));
    }
  } catch (const ECancelled&) {
    // 130 is the shell convention for a program ended by Ctrl+C: 128 plus 2, the number of SIGINT.
    return 130;
  } catch (const EUsage& Error) {
    // The particular handlers stand before the one for std::exception, which would otherwise take
    // any of them that derives from it and answer 1.
    return ReportUsageError(Program, Error.what(), Console.Err);
  } catch (const std::exception& Error) {
    // The system failed the program itself (no memory, no thread): said in
    // one line, as a failure.
    Console.Err << Program << ": " << Error.what() << std::endl;
    return 1;
  }
  // Reached only when Command holds none of the four values, since every case returns.
  return 2;
}
