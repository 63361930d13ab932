// zarno-fwu send: a package checked once and its image uploaded to each
// device named, with its tries (--retries), its verify (--verify), and the
// sending again to the devices of a report that did not end well
// (--only-failed).
#pragma once

#include "cli/commands/UConsole.h"
#include "cli/commands/UFwuCommandLine.h"
#include "cli/device/UCancel.h"
#include "cli/report/UReportOutput.h"
#include "net/UDeviceLookup.h"

// Returns the exit status of the run (RunExitCode), 0 when --only-failed
// leaves nothing to send, 2 for a package that is refused; raises EUsage for
// a hosts list, a report or a report place that is refused. Host names are
// looked up through LookUp.
int RunSend(const TFwuOptions& Given, const TConsole& Console, TReportOutput& Output, TCancel& Cancel,
            const TNameLookUp& LookUp);
