// zarno-fwu versions: the main and co-processor versions of each device named.
#pragma once

#include "cli/commands/UConsole.h"
#include "cli/commands/UFwuCommandLine.h"
#include "cli/device/UCancel.h"
#include "cli/report/UReportOutput.h"
#include "net/UDeviceLookup.h"

// Returns the exit status of the run (RunExitCode); raises EUsage for a
// hosts list or a report place that is refused. Host names are looked up
// through LookUp.
int RunVersions(const TFwuOptions& Options, const TConsole& Console, TReportOutput& Output, TCancel& Cancel,
                const TNameLookUp& LookUp);
