// The PC's own IPv4 address for the address panel, and its split into the
// four local-address boxes.
#pragma once

#include <array>
#include <functional>
#include <string>

// The local address in dotted decimal form, or empty when the PC has none.
// Raises an error with the system's description when the host name cannot
// be resolved.
using TLocalAddressLookup = std::function<std::string()>;

// Resolves the host name to IPv4 addresses and takes the first that is not
// loopback (127.0.0.0/8, which many systems map the host name to); when none
// is left, the first IPv4 address of an interface that is up and not
// loopback; empty when there is none.
std::string LookupLocalAddress();

// The four box texts: for each of the first three boxes the text before the
// first ".", the rest going on to the next box; the last box takes what is
// left. A text with fewer dots leaves the missing middle parts empty.
std::array<std::string, 4> SplitLocalAddress(std::string Address);
