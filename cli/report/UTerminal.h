// Whether standard output is a terminal, and its size: the live display is
// for terminals only.
#pragma once

#include "cli/report/UTerminalReport.h"

#include <optional>

// The size of the terminal on standard output; nothing when standard output
// is no terminal. Where the terminal needs it, also switches on its reading
// of the escape sequences that redraw the live lines.
std::optional<TTerminalSize> StandardOutputTerminal();
