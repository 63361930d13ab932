/*
 * Looks up the named devices, queries their versions side by side, and passes the results through
 * the end-of-run summary and the run report to get the exit status.
 */
#include "cli/commands/UVersionsCommand.h"

#include "cli/commands/UCommandRun.h"
#include "cli/run/UDeviceRun.h"
#include "cli/device/UVersionsRun.h"

#include <chrono>

int RunVersions(const TFwuOptions& Options, const TConsole& Console, TReportOutput& Output, TCancel& Cancel,
                const TNameLookUp& LookUp)
{
  // Comes first, so that a refused report place ends the command before any name is looked up or
  // device asked.
  CheckReportPlace(Options.ReportFile, {}, Options.HostsFile);
  TRunFacts Run;
  Run.Command = "versions";
  // Taken before the look-ups, so their time counts as part of the run.
  Run.Started = std::chrono::system_clock::now();
  const std::vector<TNamedDevice> Devices = CollectHosts(Options, LookUp, Cancel);
  const std::vector<std::string> Hosts = HostsOf(Devices);
  const std::unique_ptr<TReport> Report = MakeWatchedReport(Options, Console, Output, Hosts, {});
  // Device indexes Devices and Hosts alike, as HostsOf builds one from the other.
  const auto Results = RunDevices(Hosts, Options.Jobs, *Report, [&](std::size_t Device, const auto& OnStep) {
    return QueryVersions(Devices[Device], Options.UdpPort, Cancel, OnStep);
  });
  return WithRunReport(EndOfRun(Results, Console), Options, std::move(Run), Devices, Results, Console);
}
