// Where a command of zarno-fwu writes: its output, its error stream, and the
// terminal's size when the output is a terminal (the live display is for
// terminals only).
#pragma once

#include "cli/report/UJsonSchema.h"
#include "cli/report/UTerminalReport.h"

#include <optional>
#include <ostream>

struct TConsole {
  std::ostream& Out;
  std::ostream& Err;
  std::optional<TTerminalSize> Terminal;  // set when Out is a terminal
};
