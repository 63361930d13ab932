// zarno-fwu inspect: what a package holds and whether the updater takes it.
#pragma once

#include "cli/commands/UConsole.h"
#include "cli/commands/UFwuCommandLine.h"

// Returns the exit status: 0 the package loads, 2 it is refused or cannot be read.
int RunInspect(const TFwuOptions& Options, const TConsole& Console);
