// The constants of checksum folding by carry-less multiplication, shared by
// the 128-bit, 256-bit and 512-bit code.
//
// The checksum of a message M is M(x) * x^32 mod P(x), bits most significant
// first. Loaded with its bytes reversed, a 16-byte block is a polynomial of
// degree below 128 with its first bit as the highest coefficient. Folding
// keeps a 128-bit polynomial A congruent to the data seen so far: to append
// a block D at a distance of d bits, A = H * x^64 + L becomes
// H * (x^(d+64) mod P) + L * (x^d mod P) + D, two 64-by-32-bit carry-less
// products. The 16 bytes of the last remainder then go through the tables,
// which give their checksum, the checksum of everything folded into them.
#pragma once

#include "checksum/UCrc32Table.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t Crc32FoldBlockBytes = 16;

// x^N mod P.
constexpr std::uint32_t XPowerModP(std::size_t N)
{
  std::uint32_t R = 1;
  for (std::size_t i = 0; i < N; ++i)
    R = (R & 0x80000000u) ? (R << 1) ^ Crc32Polynomial : R << 1;
  return R;
}

// The two multipliers that move a 128-bit remainder on by a distance: the
// one for its low half, and the one for its high half.
struct TFoldDistance {
  std::uint32_t Low;
  std::uint32_t High;
};

constexpr TFoldDistance BlocksApart(std::size_t Blocks)
{
  const std::size_t Bits = 8 * Crc32FoldBlockBytes * Blocks;
  return {XPowerModP(Bits), XPowerModP(Bits + 64)};
}
