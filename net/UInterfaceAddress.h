// The PC's network adapters: the first IPv4 address of one that is up and
// not loopback, and the list of every adapter's IPv4 addresses.
#pragma once

#include "net/UDeviceAddress.h"

#include <functional>
#include <string>
#include <vector>

// Dotted decimal, or empty when there is none. Platform code.
std::string FirstInterfaceAddress();

// One IPv4 address of an adapter: an adapter with two addresses is listed twice.
struct TNetworkAdapter {
  std::string Name;  // "eth0"; on Windows the adapter's friendly name, UTF-8
  TIPv4Octets Address{};
  TIPv4Octets Netmask{};
  bool Up = false;
  bool Loopback = false;
};

using TAdapterList = std::function<std::vector<TNetworkAdapter>()>;

// Every IPv4 address of every adapter, in the system's order; empty when the
// system cannot tell. Platform code.
std::vector<TNetworkAdapter> ListNetworkAdapters();
