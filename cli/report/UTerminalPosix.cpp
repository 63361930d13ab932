/*
 * Asks the system whether standard output is a terminal and how large its window is.
 */
#include "cli/report/UTerminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

std::optional<TTerminalSize> StandardOutputTerminal()
{
  if (!::isatty(STDOUT_FILENO))
    return std::nullopt;
  TTerminalSize Size;
  winsize Window{};
  // A terminal that gives no size, or 0 columns or rows, keeps the defaults of TTerminalSize.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &Window) == 0 && Window.ws_col > 0 && Window.ws_row > 0) {
    Size.Columns = Window.ws_col;
    Size.Rows = Window.ws_row;
  }
  return Size;
}
