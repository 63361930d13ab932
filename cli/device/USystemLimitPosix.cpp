/*
 * Reads the soft limit, rlim_cur, the one the system enforces; a failed call or an unlimited value
 * gives an empty text.
 */
#include "cli/device/USystemLimit.h"

#include <sys/resource.h>

std::string OpenFileLimitText()
{
  rlimit Limit{};
  if (::getrlimit(RLIMIT_NOFILE, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY)
    return {};
  return std::to_string(Limit.rlim_cur) + " files and sockets at once, ulimit -n";
}
