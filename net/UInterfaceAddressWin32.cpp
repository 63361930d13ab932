#include "net/UInterfaceAddress.h"

// Windows resolves the host name to the adapters' addresses, not to a
// loopback address, so the lookup never needs this fallback there.
std::string FirstInterfaceAddress() { return {}; }
