/*
 * Turns a device text into one IPv4 address, asking the look-up only when ParseDeviceAddress finds
 * a host name; its refusal of a malformed number passes through to the caller.
 */
#include "net/UDeviceLookup.h"

#include <asio.hpp>

#include <system_error>

std::vector<TIPv4Octets> SystemNameLookUp(const std::string& Name)
{
  asio::io_context Context;
  asio::ip::tcp::resolver Resolver(Context);
  std::error_code Error;
  // The port is only there because the call wants one.
  const auto Results = Resolver.resolve(asio::ip::tcp::v4(), Name, "0", asio::ip::resolver_base::numeric_service, Error);
  if (Error)
    throw std::system_error(Error);
  std::vector<TIPv4Octets> Addresses;
  // The resolver was asked for IPv4 only, which to_v4 relies on: it throws for other addresses.
  for (const auto& Entry : Results)
    Addresses.push_back(Entry.endpoint().address().to_v4().to_bytes());
  return Addresses;
}

TIPv4Octets LookUpDevice(const std::string& Text, const TNameLookUp& LookUp)
{
  if (const std::optional<TIPv4Octets> Octets = ParseDeviceAddress(Text))
    return *Octets;
  const std::vector<TIPv4Octets> Addresses = LookUp(Text);
  if (Addresses.empty())
    throw std::system_error(asio::error::host_not_found);
  return Addresses.front();
}
