// What the commands that work on devices share: the hosts collected and
// looked up (versions, send), the report the output calls for (scan too), and
// the end of the run with its report (--report).
#pragma once

#include "cli/commands/UConsole.h"
#include "cli/commands/UFwuCommandLine.h"
#include "cli/device/UCancel.h"
#include "cli/device/UDeviceResult.h"
#include "cli/device/UHostList.h"
#include "cli/report/UReport.h"
#include "cli/report/UReportOutput.h"
#include "cli/report/UReportText.h"
#include "cli/report/URunReport.h"
#include "net/UDeviceLookup.h"
#include "stream/UStream.h"

#include <memory>
#include <string>
#include <vector>

// Every name is looked up here, once, before anything is sent. Once the stop
// is asked for, no further name is: those devices are reported cancelled with
// the others.
std::vector<TNamedDevice> CollectHosts(const TFwuOptions& Options, const TNameLookUp& LookUp, const TCancel& Cancel);

// The devices as the technician named them: what the reports show.
std::vector<std::string> HostsOf(const std::vector<TNamedDevice>& Devices);

// The report --json or the console calls for: JSON lines, the terminal's
// live lines, or plain lines. Images, one per host, are the uploads whose
// progress a terminal shows; none for versions and scan. Summary closes the
// plain and terminal forms (ScanSummaryText for scan).
std::unique_ptr<TReport> MakeReport(const TFwuOptions& Options, const TConsole& Console,
                                    const std::vector<std::string>& Hosts, std::vector<const TStream*> Images,
                                    TSummaryText Summary = SummaryText);
// The same, watched by Output.
std::unique_ptr<TReport> MakeWatchedReport(const TFwuOptions& Options, const TConsole& Console,
                                           TReportOutput& Output, const std::vector<std::string>& Hosts,
                                           std::vector<const TStream*> Images);

// The report's place is looked at before anything is sent: what it would
// destroy, or where it could not be written, would otherwise be found out
// only once every device has ended. Raises EUsage when Report (empty: none)
// names a folder that is not there, a folder, anything but a regular file (a
// device, a named pipe, a link), or the very file of the run's package or
// hosts file (either empty when there is none).
void CheckReportPlace(const std::string& Report, const std::string& Package, const std::string& HostsFile);

// The exit status of a run, after one line for the devices that met the
// system's limit of files and sockets: the report shows each, this says why.
int EndOfRun(const std::vector<TDeviceResult>& Results, const TConsole& Console);

// The run's report (--report), once every device has its result. A report
// that cannot be written is said in one line and fails a run that was done.
int WithRunReport(int Status, const TFwuOptions& Options, TRunFacts Run, const std::vector<TNamedDevice>& Devices,
                  const std::vector<TDeviceResult>& Results, const TConsole& Console);
