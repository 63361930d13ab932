#include "bench/checksum/UIsalCrc32.h"

#include <isa-l/crc.h>

std::uint32_t IsalCrc32Update(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count)
{
  // crc32_ieee starts from the complement of its seed and returns the
  // complement of the register: one inversion each way turns it into ours.
  return ~crc32_ieee(~Reg, const_cast<std::uint8_t*>(Data), Count);
}
