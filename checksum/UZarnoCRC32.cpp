/*
 * Runs the checksum from register 0 on the default path, and readies the tables and the path
 * before main.
 */
#include "checksum/UZarnoCRC32.h"

#include "checksum/UCrc32Path.h"
#include "checksum/UCrc32Table.h"

void InitCRC32Table()
{
  BuildCrc32Tables();
  (void)DefaultCrc32Path();
}

namespace {

// Run while the program's modules are initialised, before main.
[[maybe_unused]] const bool CRC32Ready = (InitCRC32Table(), true);

}  // namespace

std::uint32_t CalcCRC32(const std::uint8_t* Data, std::int64_t Count)
{
  // A Count of 0x100000005 becomes 5; 0x80000000 becomes negative and gives 0.
  const auto N = static_cast<std::int32_t>(static_cast<std::uint32_t>(Count & 0xFFFFFFFF));
  if (N <= 0)
    return 0;
  return Crc32Update(DefaultCrc32Path(), 0, Data, static_cast<std::size_t>(N));
}
