// What the system's resolver says about a name it cannot find.
#pragma once

#include <string>

// "No such name", or "try again" on a machine without a name server.
inline bool IsLookupFailure(const std::string& Text)
{
  return Text == "Host not found (authoritative)" || Text == "Host not found (non-authoritative), try again later";
}
