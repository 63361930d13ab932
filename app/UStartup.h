// Checks made before the toolkit starts.
#pragma once

#include <string>

// Why no window can be shown here (no display to show it on), or empty.
std::string MissingDisplayReason();
