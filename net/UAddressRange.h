// The IPv4 addresses that a scan may send to, as the technician names them:
// one address, a network "A.B.C.D/N" or a run in the last group "A.B.C.D-E".
// Nothing outside the ranges named is ever in the list that comes of them.
#pragma once

#include "net/UDeviceAddress.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A range text of no form above, or one too large. The message names the
// text and what is wrong with it.
class EAddressRangeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The addresses First to Last (host order, both included), as the text named them.
struct TAddressRange {
  std::uint32_t First = 0;
  std::uint32_t Last = 0;
  std::string Text;  // "192.168.1.0/24", as shown to the technician
};

// The smallest prefix a network may have: a /16 is 65,536 addresses.
inline constexpr int MinRangePrefix = 16;
// The most addresses that one scan takes, all ranges together.
inline constexpr std::size_t MaxScanAddresses = 65536;

// Reads "A.B.C.D" (one address), "A.B.C.D/N" with N from 16 to 32 (bits of
// A.B.C.D beyond the prefix are dropped: "10.1.2.3/24" is 10.1.2.0/24) or
// "A.B.C.D-E" with D <= E <= 255. A network of a prefix below 31 leaves out
// its first address (the network's own) and its last (the broadcast); a run
// "A.B.C.D-E" and a /31 or /32 keep every address. Four decimal numbers only:
// a host name is refused. Raises EAddressRangeError.
TAddressRange ParseAddressRange(std::string_view Text);

// The network of Prefix bits around Address, without its network and
// broadcast addresses below /31: the range a PC's adapter reaches.
TAddressRange NetworkRange(const TIPv4Octets& Address, int Prefix);

// Every address of the ranges, each once, in ascending order. Raises
// EAddressRangeError when there are more than MaxScanAddresses.
std::vector<std::uint32_t> RangeAddresses(const std::vector<TAddressRange>& Ranges);

std::uint32_t AddressNumber(const TIPv4Octets& Octets);
TIPv4Octets NumberOctets(std::uint32_t Address);
