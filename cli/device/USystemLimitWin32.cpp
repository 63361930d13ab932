#include "cli/device/USystemLimit.h"

// Windows sets no number of sockets a program may hold: they end with the
// memory the system gives them.
std::string OpenFileLimitText() { return {}; }
