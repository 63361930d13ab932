/*
 * Holds the steps that commands share around their work on the devices. Before the work,
 * CheckReportPlace tests the report's path, CollectHosts gathers the devices and MakeWatchedReport
 * builds the live output. Afterwards EndOfRun turns the results into a status, and WithRunReport
 * writes the report and may change that status. HostsOf keeps the order of the devices, so one
 * index serves for both lists.
 */
#include "cli/commands/UCommandRun.h"

#include "cli/run/UDeviceRun.h"
#include "cli/device/UExitStatus.h"
#include "cli/device/USystemLimit.h"
#include "cli/device/UTextEscape.h"
#include "cli/report/UJsonReport.h"
#include "cli/report/UPlainReport.h"
#include "cli/report/UTerminalReport.h"
#include "program/UUsageError.h"
#include "stream/UReplaceFile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace {

// Another name of the same file (a hard link, "./p.fwu") counts as the same.
bool SameFile(const std::filesystem::path& Report, const std::string& Other)
{
  std::error_code Error;
  // A path that cannot be compared, such as a report not written yet, counts as a different file;
  // the error code keeps this from throwing.
  return !Other.empty() && std::filesystem::equivalent(Report, std::u8string(Other.begin(), Other.end()), Error);
}

}  // namespace

// The order of the tests decides: JSON first, even in a terminal, then the terminal, then plain
// lines. Images matters only to the terminal report, and Summary only to the two that are not
// JSON.
std::unique_ptr<TReport> MakeReport(const TFwuOptions& Options, const TConsole& Console,
                                    const std::vector<std::string>& Hosts, std::vector<const TStream*> Images,
                                    TSummaryText Summary)
{
  if (Options.Json)
    return std::make_unique<TJsonReport>(Console.Out);
  if (Console.Terminal)
    return std::make_unique<TTerminalReport>(Console.Out, Hosts, std::move(Images), *Console.Terminal, Summary);
  return std::make_unique<TPlainReport>(Console.Out, Hosts, Summary);
}

std::vector<TNamedDevice> CollectHosts(const TFwuOptions& Options, const TNameLookUp& LookUp, const TCancel& Cancel)
{
  std::vector<THostEntry> Entries;
  for (const std::string& Host : Options.Hosts)
    Entries.push_back({Host, ""});
  if (!Options.HostsFile.empty())
    for (THostEntry& Entry : ReadHostsFile(Options.HostsFile))
      Entries.push_back(std::move(Entry));
  // Ctrl+C while the hosts file was read ends the run before any device hears of it.
  Cancel.Check();
  return CheckHosts(Entries, [&](const std::string& Name) {
    // Asked before each look-up, since one may take long. CheckHosts stores the thrown code with
    // the device, so the remaining names are passed over quickly and none is lost from the list.
    if (Cancel.Requested())
      throw std::system_error(std::make_error_code(std::errc::operation_canceled));
    return LookUp(Name);
  });
}

std::vector<std::string> HostsOf(const std::vector<TNamedDevice>& Devices)
{
  std::vector<std::string> Hosts;
  for (const TNamedDevice& Device : Devices)
    Hosts.push_back(Device.Host);
  return Hosts;
}

std::unique_ptr<TReport> MakeWatchedReport(const TFwuOptions& Options, const TConsole& Console,
                                           TReportOutput& Output, const std::vector<std::string>& Hosts,
                                           std::vector<const TStream*> Images)
{
  return std::make_unique<TWatchedReport>(MakeReport(Options, Console, Hosts, std::move(Images)), Output);
}

void CheckReportPlace(const std::string& Report, const std::string& Package, const std::string& HostsFile)
{
  if (Report.empty())
    return;
  // Built from u8string so that the bytes are read as UTF-8 on every platform.
  const std::filesystem::path Path(std::u8string(Report.begin(), Report.end()));
  const std::filesystem::path Folder = Path.has_parent_path() ? Path.parent_path() : std::filesystem::path(".");
  std::error_code Error;
  if (!std::filesystem::is_directory(Folder, Error))
    throw EUsage("--report: the folder of " + PrintableText(Report) + " is not there");
  // Comes after the folder test, so that a missing folder gets its own message.
  if (const std::string Why = NotReplaceable(Path); !Why.empty())
    throw EUsage("--report: " + PrintableText(Report) + " " + Why + ": the report replaces only a file");
  if (SameFile(Path, Package))
    throw EUsage("--report: " + PrintableText(Report) + " is the package: name another file for the report");
  if (SameFile(Path, HostsFile))
    throw EUsage("--report: " + PrintableText(Report) + " is the hosts file: name another file for the report");
}

int EndOfRun(const std::vector<TDeviceResult>& Results, const TConsole& Console)
{
  const auto Limited =
      std::count_if(Results.begin(), Results.end(), [](const TDeviceResult& R) { return R.SystemLimit; });
  if (Limited > 0)
    Console.Err << FwuProgram << ": " << SystemLimitSummary(static_cast<std::size_t>(Limited)) << std::endl;
  return RunExitCode(Results);
}

int WithRunReport(int Status, const TFwuOptions& Options, TRunFacts Run, const std::vector<TNamedDevice>& Devices,
                  const std::vector<TDeviceResult>& Results, const TConsole& Console)
{
  if (Options.ReportFile.empty())
    return Status;
  // Set on the local copy, just before writing, so the report holds the end of the work on the
  // devices.
  Run.Ended = std::chrono::system_clock::now();
  const std::string Failure = WriteRunReport(Options.ReportFile, Run, Devices, Results);
  if (Failure.empty())
    return Status;
  Console.Err << FwuProgram << ": the report was not written: " << PrintableText(Failure) << std::endl;
  // Only a run that was done becomes failed; any other status is passed on unchanged.
  return Status == FwuExit::Done ? FwuExit::Failed : Status;
}
