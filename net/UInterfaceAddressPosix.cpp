#include "net/UInterfaceAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

std::string FirstInterfaceAddress()
{
  ifaddrs* List = nullptr;
  if (getifaddrs(&List) != 0)
    return {};
  std::string Result;
  for (const ifaddrs* It = List; It != nullptr && Result.empty(); It = It->ifa_next) {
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
