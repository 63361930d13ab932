#include "net/UInterfaceAddress.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <vector>

// The host name does not always give an adapter's address: a PC whose
// cable is out, or one whose name the resolver does not know, gets only
// loopback for it. The adapters themselves still tell.
std::string FirstInterfaceAddress()
{
  const ULONG Flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG Size = 16 * 1024;
  std::vector<unsigned char> Buffer;
  ULONG Result = ERROR_BUFFER_OVERFLOW;
  // The list may grow between the two calls; a few tries settle it.
  for (int Try = 0; Try < 3 && Result == ERROR_BUFFER_OVERFLOW; ++Try) {
    Buffer.resize(Size);
    Result = GetAdaptersAddresses(AF_INET, Flags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(Buffer.data()), &Size);
  }
  if (Result != NO_ERROR)
    return {};
  for (auto* Adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(Buffer.data()); Adapter != nullptr;
       Adapter = Adapter->Next) {
    if (Adapter->OperStatus != IfOperStatusUp || Adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
      continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* Unicast = Adapter->FirstUnicastAddress; Unicast != nullptr;
         Unicast = Unicast->Next) {
      const sockaddr* Address = Unicast->Address.lpSockaddr;
      if (Address == nullptr || Address->sa_family != AF_INET)
        continue;
      const in_addr Ipv4 = reinterpret_cast<const sockaddr_in*>(Address)->sin_addr;
      if ((ntohl(Ipv4.s_addr) >> 24) == 127)
        continue;
      char Text[INET_ADDRSTRLEN] = {};
      if (inet_ntop(AF_INET, &Ipv4, Text, sizeof Text) != nullptr)
        return Text;
    }
  }
  return {};
}
