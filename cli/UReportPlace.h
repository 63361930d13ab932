// The place of the run's report (--report), looked at before anything is
// sent: what it would destroy, or where it could not be written, would
// otherwise be found out only once every device has ended.
#pragma once

#include <string>

// Raises EUsage when Report (empty: none) names a folder that is not there, a
// folder, anything but a regular file (a device, a named pipe, a link), or
// the very file of the run's package or hosts file (either empty when there
// is none).
void CheckReportPlace(const std::string& Report, const std::string& Package, const std::string& HostsFile);
