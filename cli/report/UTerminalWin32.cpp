/*
 * Tells whether standard output is a console that obeys escape sequences, switching that mode on
 * if it can, and gives the visible size.
 */
#include "cli/report/UTerminal.h"

#include <windows.h>

std::optional<TTerminalSize> StandardOutputTerminal()
{
  const HANDLE Output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD Mode = 0;
  if (Output == INVALID_HANDLE_VALUE || !::GetConsoleMode(Output, &Mode))
    return std::nullopt;
  // Without it the console prints the escape sequences instead of obeying them.
  if (!::SetConsoleMode(Output, Mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    return std::nullopt;
  TTerminalSize Size;
  CONSOLE_SCREEN_BUFFER_INFO Info{};
  if (::GetConsoleScreenBufferInfo(Output, &Info)) {
    // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
    Size.Columns = Info.srWindow.Right - Info.srWindow.Left + 1;
    Size.Rows = Info.srWindow.Bottom - Info.srWindow.Top + 1;
  }
  return Size;
}
