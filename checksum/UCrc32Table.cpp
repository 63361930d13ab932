#include "checksum/UCrc32Table.h"

#include <array>

namespace {

constexpr int Slices = 16;

// Table k, entry b: the register after feeding the byte b and then k zero
// bytes into a register of 0. Table 0 is the reference table.
using TCrc32Tables = std::array<std::array<std::uint32_t, 256>, Slices>;

TCrc32Tables MakeTables()
{
  TCrc32Tables T{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t Reg = i << 24;
    for (int Bit = 0; Bit < 8; ++Bit)
      Reg = (Reg & 0x80000000u) ? (Reg << 1) ^ Crc32Polynomial : Reg << 1;
    T[0][i] = Reg;
  }
  for (int k = 1; k < Slices; ++k)
    for (int i = 0; i < 256; ++i)
      T[k][i] = (T[k - 1][i] << 8) ^ T[0][T[k - 1][i] >> 24];
  return T;
}

// Built once, on first use; the initialisation of a function-local static
// is thread-safe.
const TCrc32Tables& Tables()
{
  static const TCrc32Tables T = MakeTables();
  return T;
}

}  // namespace

void BuildCrc32Tables() { (void)Tables(); }

std::uint32_t Crc32UpdateByTable(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count)
{
  const auto& T0 = Tables()[0];
  for (std::size_t i = 0; i < Count; ++i)
    Reg = (Reg << 8) ^ T0[((Reg >> 24) ^ Data[i]) & 0xFF];
  return Reg;
}

std::uint32_t Crc32UpdateBySlicing(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count)
{
  const TCrc32Tables& T = Tables();
  // The register joins the first four bytes of each step; every byte then
  // goes through the table for the number of bytes that follow it.
  for (; Count >= Slices; Count -= Slices, Data += Slices) {
    const std::uint32_t W = Reg ^ (std::uint32_t{Data[0]} << 24 | std::uint32_t{Data[1]} << 16 |
                                   std::uint32_t{Data[2]} << 8 | Data[3]);
    Reg = T[15][W >> 24] ^ T[14][(W >> 16) & 0xFF] ^ T[13][(W >> 8) & 0xFF] ^ T[12][W & 0xFF];
    for (int k = 4; k < Slices; ++k)
      Reg ^= T[Slices - 1 - k][Data[k]];
  }
  return Crc32UpdateByTable(Reg, Data, Count);
}
