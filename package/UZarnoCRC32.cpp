#include "UZarnoCRC32.h"

#include <array>

namespace {

constexpr std::uint32_t CRC32Polynomial = 0x04C11DB7u;

using TCRC32Table = std::array<std::uint32_t, 256>;

// Entry i is the register after feeding the byte i into a register of 0.
TCRC32Table BuildCRC32Table()
{
  TCRC32Table Table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t Reg = i << 24;
    for (int Bit = 0; Bit < 8; ++Bit)
      Reg = (Reg & 0x80000000u) ? (Reg << 1) ^ CRC32Polynomial : Reg << 1;
    Table[i] = Reg;
  }
  return Table;
}

// Built once, on first use; the initialisation of a function-local static is
// thread-safe, so a second InitCRC32Table (or an early CalcCRC32) is harmless.
const TCRC32Table& CRC32Table()
{
  static const TCRC32Table Table = BuildCRC32Table();
  return Table;
}

}  // namespace

void InitCRC32Table() { (void)CRC32Table(); }

std::uint32_t CalcCRC32(const std::uint8_t* Data, std::int64_t Count)
{
  const auto N = static_cast<std::int32_t>(static_cast<std::uint32_t>(Count & 0xFFFFFFFF));
  const TCRC32Table& Table = CRC32Table();
  std::uint32_t Reg = 0;
  for (std::int32_t i = 0; i < N; ++i)
    Reg = (Reg << 8) ^ Table[((Reg >> 24) ^ Data[i]) & 0xFF];
  return Reg;
}
