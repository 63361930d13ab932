#include "net/UInterfaceAddress.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <vector>

// The host name does not always give an adapter's address: a PC whose
// cable is out, or one whose name the resolver does not know, gets only
// loopback for it. The adapters themselves still tell.
namespace {

// The adapters' list as the system gives it; empty when it cannot.
std::vector<unsigned char> AdapterBuffer()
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
    Buffer.clear();
  return Buffer;
}

const IP_ADAPTER_ADDRESSES* FirstAdapter(const std::vector<unsigned char>& Buffer)
{
  return Buffer.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(Buffer.data());
}

std::string Utf8(const wchar_t* Text)
{
  if (Text == nullptr || *Text == 0)
    return {};
  const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
  if (Size <= 1)
    return {};
  std::string Result(static_cast<std::size_t>(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text, -1, Result.data(), Size, nullptr, nullptr);
  Result.resize(static_cast<std::size_t>(Size - 1));
  return Result;
}

}  // namespace

// The host name does not always give an adapter's address: a PC whose
// cable is out, or one whose name the resolver does not know, gets only
// loopback for it. The adapters themselves still tell.
std::string FirstInterfaceAddress()
{
  const std::vector<unsigned char> Buffer = AdapterBuffer();
  for (auto* Adapter = FirstAdapter(Buffer); Adapter != nullptr; Adapter = Adapter->Next) {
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

std::vector<TNetworkAdapter> ListNetworkAdapters()
{
  const std::vector<unsigned char> Buffer = AdapterBuffer();
  std::vector<TNetworkAdapter> Adapters;
  for (auto* Adapter = FirstAdapter(Buffer); Adapter != nullptr; Adapter = Adapter->Next) {
    for (const IP_ADAPTER_UNICAST_ADDRESS* Unicast = Adapter->FirstUnicastAddress; Unicast != nullptr;
         Unicast = Unicast->Next) {
      const sockaddr* Address = Unicast->Address.lpSockaddr;
      if (Address == nullptr || Address->sa_family != AF_INET)
        continue;
      TNetworkAdapter Entry;
      Entry.Name = Utf8(Adapter->FriendlyName);
      if (Entry.Name.empty() && Adapter->AdapterName != nullptr)
        Entry.Name = Adapter->AdapterName;
      const std::uint32_t Ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(Address)->sin_addr.s_addr);
      const int Prefix = std::min<int>(Unicast->OnLinkPrefixLength, 32);
      const std::uint32_t Mask = Prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - Prefix);
      for (int Octet = 0; Octet < 4; ++Octet) {
        Entry.Address[static_cast<std::size_t>(Octet)] = static_cast<std::uint8_t>(Ipv4 >> (24 - 8 * Octet));
        Entry.Netmask[static_cast<std::size_t>(Octet)] = static_cast<std::uint8_t>(Mask >> (24 - 8 * Octet));
      }
      Entry.Up = Adapter->OperStatus == IfOperStatusUp;
      Entry.Loopback = Adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
      Adapters.push_back(std::move(Entry));
    }
  }
  return Adapters;
}
