/*
 * Judges by environment variables alone, without trying to connect to a display.
 */
#include "app/UStartup.h"

#include <cstdlib>

std::string MissingDisplayReason()
{
  const auto Set = [](const char* Name) {
    const char* Value = std::getenv(Name);
    return Value != nullptr && *Value != '\0';
  };
  // QT_QPA_PLATFORM alone is enough, since a platform such as offscreen needs no display.
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"))
    return {};
  return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
         "start it from a desktop session or under Xvfb.";
}
