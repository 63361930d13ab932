/*
 * Reads the adapters from getifaddrs, which gives a linked list with one entry per address, so an
 * adapter may appear several times. Both functions walk that list, skip what is not IPv4, copy
 * what they need and free the list before returning.
 */
#include "net/UInterfaceAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

std::string FirstInterfaceAddress()
{
  ifaddrs* List = nullptr;
  if (getifaddrs(&List) != 0)
    return {};
  std::string Result;
  // Stops at the first address that could be written as text.
  for (const ifaddrs* It = List; It != nullptr && Result.empty(); It = It->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come first.
    if (It->ifa_addr == nullptr || It->ifa_addr->sa_family != AF_INET)
      continue;
    if ((It->ifa_flags & IFF_UP) == 0 || (It->ifa_flags & IFF_LOOPBACK) != 0)
      continue;
    char Text[INET_ADDRSTRLEN] = {};
    const auto* Address = reinterpret_cast<const sockaddr_in*>(It->ifa_addr);
    if (inet_ntop(AF_INET, &Address->sin_addr, Text, sizeof Text) != nullptr)
      Result = Text;
  }
  freeifaddrs(List);
  return Result;
}

std::vector<TNetworkAdapter> ListNetworkAdapters()
{
  ifaddrs* List = nullptr;
  if (getifaddrs(&List) != 0)
    return {};
  std::vector<TNetworkAdapter> Adapters;
  for (const ifaddrs* It = List; It != nullptr; It = It->ifa_next) {
    if (It->ifa_addr == nullptr || It->ifa_addr->sa_family != AF_INET)
      continue;
    TNetworkAdapter Adapter;
    Adapter.Name = It->ifa_name != nullptr ? It->ifa_name : "";
    const auto* Address = reinterpret_cast<const sockaddr_in*>(It->ifa_addr);
    // sin_addr is in network byte order, so its bytes are already the octets from left to right.
    std::memcpy(Adapter.Address.data(), &Address->sin_addr, 4);
    // Without an IPv4 netmask the entry keeps 0.0.0.0.
    if (It->ifa_netmask != nullptr && It->ifa_netmask->sa_family == AF_INET)
      std::memcpy(Adapter.Netmask.data(), &reinterpret_cast<const sockaddr_in*>(It->ifa_netmask)->sin_addr, 4);
    Adapter.Up = (It->ifa_flags & IFF_UP) != 0;
    Adapter.Loopback = (It->ifa_flags & IFF_LOOPBACK) != 0;
    Adapters.push_back(std::move(Adapter));
  }
  freeifaddrs(List);
  return Adapters;
}
