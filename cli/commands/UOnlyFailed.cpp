#include "cli/commands/UOnlyFailed.h"

#include "cli/commands/UCommandRun.h"
#include "cli/device/UExitStatus.h"
#include "cli/device/UTextEscape.h"
#include "cli/report/UReportOutput.h"
#include "cli/report/URunReport.h"
#include "program/UUsageError.h"
#include "version/UDeviceVersions.h"

#include <exception>
#include <string>
#include <vector>

namespace {

// What --only-failed sends: the devices of the report that did not end
// well, and the report's package unless one is named, which must still be
// the package of that report. Empty hosts: every device ended well.
struct TOnlyFailed {
  std::vector<std::string> Hosts;
  std::size_t Devices = 0;
  std::string Package;
  std::string Refusal;  // why the report's package is not taken; exit status 2
  TFailedDevices Report;
};

TOnlyFailed ReadOnlyFailed(const TFwuOptions& Options)
{
  const TFailedDevices Failed = ReadFailedDevices(Options.OnlyFailed, "--only-failed");
  TOnlyFailed Only{Failed.Hosts, Failed.Devices, Options.Package, {}, Failed};
  if (Only.Hosts.empty() || !Only.Package.empty())
    return Only;
  if (!Failed.Package)
    throw EUsage("--only-failed: " + Options.OnlyFailed + " names no package: name the PACKAGE to send");
  Only.Package = Failed.Package->File;
  std::string Sha256;
  try {
    Sha256 = PackageFileFacts(Only.Package).Sha256;
  } catch (const std::exception& Error) {
    Only.Refusal = Error.what();
    return Only;
  }
  if (Sha256 != Failed.Package->Sha256)
    Only.Refusal = Only.Package + " is not the package of that report (its SHA-256 has changed since): name "
                   "the PACKAGE to send it anyway";
  return Only;
}

// What a redo took from the report: "verifying as that run did, expecting
// main firmware 2.2.0 and co-processor 12 as it did".
std::string TakenText(const TFwuOptions& Options, bool Verify, bool Main, bool Cop)
{
  std::string Text = Verify ? "verifying as that run did" : "";
  if (Main || Cop) {
    Text += Text.empty() ? "expecting " : ", expecting ";
    if (Main)
      Text += "main firmware " + TDeviceVersions{*Options.ExpectMain, 0}.MainNumbers();
    if (Main && Cop)
      Text += " and ";
    if (Cop)
      Text += "co-processor " + std::to_string(*Options.ExpectCop);
    Text += " as it did";
  }
  return Text;
}

}  // namespace

std::optional<int> TakeOnlyFailed(TFwuOptions& Options, const TConsole& Console)
{
  const TOnlyFailed Only = ReadOnlyFailed(Options);
  TReportOutput::BeforeWrite();
  if (Only.Hosts.empty()) {
    // With --json: no device, no line.
    if (!Options.Json)
      Console.Out << "Every device of " << PrintableText(Options.OnlyFailed) << " ended well: nothing to send."
                  << std::endl;
    return FwuExit::Done;
  }
  if (!Only.Refusal.empty()) {
    Console.Err << FwuProgram << ": " << PrintableText(Only.Refusal) << std::endl;
    return FwuExit::Refused;
  }
  // A redo proves as much as the run it redoes, unless the options say otherwise.
  const bool VerifyTaken = Only.Report.Verify && !Options.Verify;
  Options.Verify = Options.Verify || Only.Report.Verify;
  const bool MainTaken = Options.Verify && !Options.ExpectMain && Only.Report.ExpectMain;
  const bool CopTaken = Options.Verify && !Options.ExpectCop && Only.Report.ExpectCop;
  if (MainTaken)
    Options.ExpectMain = Only.Report.ExpectMain;
  if (CopTaken)
    Options.ExpectCop = Only.Report.ExpectCop;
  if (!Options.Json) {
    Console.Out << "Report " << PrintableText(Options.OnlyFailed) << ": " << Only.Hosts.size() << " of "
                << Only.Devices << " devices did not end well; sending to those again";
    if (VerifyTaken || MainTaken || CopTaken)
      Console.Out << ", " << TakenText(Options, VerifyTaken, MainTaken, CopTaken);
    Console.Out << "." << std::endl;
  }
  Options.Hosts = Only.Hosts;
  Options.Package = Only.Package;
  CheckReportPlace(Options.ReportFile, Options.Package, Options.HostsFile);
  return std::nullopt;
}

