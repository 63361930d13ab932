#include "net/ULocalAddress.h"

#include "net/UInterfaceAddress.h"

#include <asio.hpp>

std::string LookupLocalAddress()
{
  asio::io_context Context;
  asio::ip::udp::resolver Resolver(Context);
  // Raises asio's system_error with the resolver's description on failure.
  const auto Results = Resolver.resolve(asio::ip::udp::v4(), asio::ip::host_name(), "");
  for (const auto& Entry : Results) {
    const asio::ip::address_v4 Address = Entry.endpoint().address().to_v4();
    if (!Address.is_loopback())
      return Address.to_string();
  }
  return FirstInterfaceAddress();
}

std::array<std::string, 4> SplitLocalAddress(std::string Address)
{
  std::array<std::string, 4> Boxes;
  for (int Box = 0; Box < 3; ++Box) {
    const std::size_t Dot = Address.find('.');
    if (Dot == std::string::npos) {
      Boxes[Box].clear();  // no dot: the box stays empty and the text goes on whole
      continue;
    }
    Boxes[Box] = Address.substr(0, Dot);
    Address.erase(0, Dot + 1);
  }
  Boxes[3] = Address;
  return Boxes;
}
