// What the system's resolver says about a name it cannot find.
#pragma once

#include "tests/support/USystemText.h"

#include <string>

// "No such name", or "try again" on a machine without a name server.
inline bool IsLookupFailure(const std::string& Text)
{
  return Text == SystemText(asio::error::host_not_found) || Text == SystemText(asio::error::host_not_found_try_again);
}
