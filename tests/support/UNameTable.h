// Host names and their addresses as a name server might give them, for the
// look-up seam of the clients and the command line: no test depends on the
// machine's name service. Every question is recorded.
#pragma once

#include "net/UDeviceLookup.h"

#include <asio.hpp>

#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

class TNameTable {
public:
  using TKnown = std::map<std::string, std::vector<TIPv4Octets>>;

  explicit TNameTable(TKnown Known) : FKnown(std::move(Known)) {}
  TNameTable(const TNameTable&) = delete;
  TNameTable& operator=(const TNameTable&) = delete;

  // A name not in the table is not found (host_not_found).
  TNameLookUp LookUp()
  {
    return [this](const std::string& Name) {
      const std::lock_guard Guard(FMutex);
      FAsked.push_back(Name);
      const auto Found = FKnown.find(Name);
      if (Found == FKnown.end())
        throw std::system_error(asio::error::host_not_found);
      return Found->second;
    };
  }

  std::vector<std::string> Asked() const
  {
    const std::lock_guard Guard(FMutex);
    return FAsked;
  }

private:
  const TKnown FKnown;
  mutable std::mutex FMutex;
  std::vector<std::string> FAsked;
};
