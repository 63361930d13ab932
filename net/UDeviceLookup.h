// The one device that a device address text names: its four numbers, or the
// first IPv4 address that the look-up gives for a host name. The clients and
// the command line go through it alone, so that a name cannot lead the version
// query to one address and the upload to another.
#pragma once

#include "net/UDeviceAddress.h"

#include <functional>
#include <string>
#include <vector>

// The IPv4 addresses of a host name, in the order the resolver gives them,
// possibly none. Raises std::system_error with the system's description when
// the look-up fails. Tests name devices through it without a name server.
using TNameLookUp = std::function<std::vector<TIPv4Octets>(const std::string& Name)>;

// The system's resolver, asked for IPv4 addresses only. It blocks until the
// resolver answers, with the resolver's own time-out.
std::vector<TIPv4Octets> SystemNameLookUp(const std::string& Name);

// Four numbers as they stand; a host name to the first address LookUp gives,
// never another. Raises EDeviceAddressError for a text ParseDeviceAddress
// refuses, and std::system_error when the look-up fails or gives no address
// (asio::error::host_not_found).
TIPv4Octets LookUpDevice(const std::string& Text, const TNameLookUp& LookUp = SystemNameLookUp);
