// x86 and x86-64 only. The functions that use PCLMULQDQ and PSHUFB carry
// their own target attribute, so nothing here executes before
// Crc32ClmulSupported() has said yes.
//
// Four remainders run side by side, 64 bytes apart, and are folded into
// one at the end (UCrc32Fold.h).
#include "checksum/UCrc32Clmul.h"

#include "checksum/UCrc32Fold.h"
#include "checksum/UCrc32Table.h"
#include "cpu/UX86Features.h"

#include <immintrin.h>

#if defined(_MSC_VER) && !defined(__clang__)
#define ZARNO_CLMUL_TARGET
#else
#define ZARNO_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))
#endif

namespace {

constexpr std::size_t BlockBytes = Crc32FoldBlockBytes;
constexpr std::size_t Lanes = 4;
constexpr std::size_t StrideBytes = Lanes * BlockBytes;

constexpr TFoldDistance OneBlock = BlocksApart(1);
constexpr TFoldDistance OneStride = BlocksApart(Lanes);
// From lane k to the last lane when the four are folded into one.
constexpr TFoldDistance ToLastLane[Lanes - 1] = {BlocksApart(3), BlocksApart(2), BlocksApart(1)};

ZARNO_CLMUL_TARGET inline __m128i Multipliers(const TFoldDistance& D)
{
  return _mm_set_epi64x(D.High, D.Low);
}

// A moved on by the distance whose multipliers are By.
ZARNO_CLMUL_TARGET inline __m128i Fold(__m128i A, __m128i By)
{
  return _mm_xor_si128(_mm_clmulepi64_si128(A, By, 0x00), _mm_clmulepi64_si128(A, By, 0x11));
}

// Byte 0 of the block becomes the most significant byte.
ZARNO_CLMUL_TARGET inline __m128i Reversed(__m128i V)
{
  return _mm_shuffle_epi8(V, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

ZARNO_CLMUL_TARGET inline __m128i Load(const std::uint8_t* P)
{
  return Reversed(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P)));
}

}  // namespace

bool Crc32ClmulSupported() { return X86HasClmul(); }

ZARNO_CLMUL_TARGET std::uint32_t Crc32UpdateClmul(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count)
{
  if (Count < StrideBytes)
    return Crc32UpdateBySlicing(Reg, Data, Count);

  // A register carried in joins the first 32 bits of the data.
  __m128i A[Lanes];
  for (std::size_t k = 0; k < Lanes; ++k)
    A[k] = Load(Data + k * BlockBytes);
  A[0] = _mm_xor_si128(A[0], _mm_set_epi32(static_cast<int>(Reg), 0, 0, 0));
  Data += StrideBytes;
  Count -= StrideBytes;

  const __m128i ByStride = Multipliers(OneStride);
  for (; Count >= StrideBytes; Count -= StrideBytes, Data += StrideBytes)
    for (std::size_t k = 0; k < Lanes; ++k)
      A[k] = _mm_xor_si128(Fold(A[k], ByStride), Load(Data + k * BlockBytes));

  __m128i X = A[Lanes - 1];
  for (std::size_t k = 0; k + 1 < Lanes; ++k)
    X = _mm_xor_si128(X, Fold(A[k], Multipliers(ToLastLane[k])));
  const __m128i ByBlock = Multipliers(OneBlock);
  for (; Count >= BlockBytes; Count -= BlockBytes, Data += BlockBytes)
    X = _mm_xor_si128(Fold(X, ByBlock), Load(Data));

  // X is congruent to every byte so far; its checksum is theirs.
  std::uint8_t Remainder[BlockBytes];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Remainder), Reversed(X));
  return Crc32UpdateBySlicing(Crc32UpdateBySlicing(0, Remainder, BlockBytes), Data, Count);
}
