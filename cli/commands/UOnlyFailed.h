// send --only-failed REPORT: the devices of an earlier run's report that did
// not end well, sent to again with that run's package and, unless the
// options say otherwise, its --verify and expected versions.
#pragma once

#include "cli/commands/UConsole.h"
#include "cli/commands/UFwuCommandLine.h"

#include <optional>

// Options get the report's failed devices and its package, and, unless they
// say otherwise, the report's --verify and expected versions; the first line
// says what was taken. Returns the exit status when nothing is to be sent:
// every device ended well, or the report's package is refused.
std::optional<int> TakeOnlyFailed(TFwuOptions& Options, const TConsole& Console);
