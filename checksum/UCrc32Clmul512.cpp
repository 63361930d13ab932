// x86-64 with AVX-512 only. The functions that use the 512-bit registers
// carry their own target attribute, so nothing here executes before
// Crc32Clmul512Supported() has said yes.
//
// Each 512-bit register holds four 128-bit remainders of consecutive
// blocks; four registers run side by side, 256 bytes apart, and are folded
// into one. Its 64 bytes, congruent to everything so far, and the bytes
// after the last whole 64, then go to the 128-bit code.
#include "checksum/UCrc32Clmul.h"

#include "checksum/UCrc32Fold.h"
#include "cpu/UX86Features.h"

#include <immintrin.h>

#if defined(_MSC_VER) && !defined(__clang__)
#define ZARNO_CLMUL512_TARGET
#else
#define ZARNO_CLMUL512_TARGET __attribute__((target("avx512f,avx512bw,vpclmulqdq")))
#endif

namespace {

constexpr std::size_t BlocksPerRegister = 4;
constexpr std::size_t RegisterBytes = BlocksPerRegister * Crc32FoldBlockBytes;
constexpr std::size_t Registers = 4;
constexpr std::size_t StrideBytes = Registers * RegisterBytes;

constexpr TFoldDistance OneRegister = BlocksApart(BlocksPerRegister);
constexpr TFoldDistance OneStride = BlocksApart(Registers * BlocksPerRegister);
// From register k to the last register when the four are folded into one.
constexpr TFoldDistance ToLastRegister[Registers - 1] = {BlocksApart(3 * BlocksPerRegister),
                                                         BlocksApart(2 * BlocksPerRegister), OneRegister};

// The distance's multipliers in each of the four 128-bit lanes.
ZARNO_CLMUL512_TARGET inline __m512i Multipliers(const TFoldDistance& D)
{
  return _mm512_set_epi64(D.High, D.Low, D.High, D.Low, D.High, D.Low, D.High, D.Low);
}

// Each lane of A moved on by the distance whose multipliers are By.
ZARNO_CLMUL512_TARGET inline __m512i Fold(__m512i A, __m512i By)
{
  return _mm512_xor_si512(_mm512_clmulepi64_epi128(A, By, 0x00), _mm512_clmulepi64_epi128(A, By, 0x11));
}

// In each lane, byte 0 of the block becomes the most significant byte; the
// same shuffle turns it back.
ZARNO_CLMUL512_TARGET inline __m512i Reversed(__m512i V)
{
  // Byte k of a lane takes byte 15 - k: the low quadword of the index
  // pattern reads 15 down to 8, the high one 7 down to 0.
  constexpr long long High = 0x0001020304050607, Low = 0x08090A0B0C0D0E0F;
  return _mm512_shuffle_epi8(V, _mm512_set_epi64(High, Low, High, Low, High, Low, High, Low));
}

ZARNO_CLMUL512_TARGET inline __m512i Load(const std::uint8_t* P) { return Reversed(_mm512_loadu_si512(P)); }

}  // namespace

bool Crc32Clmul512Supported() { return X86HasClmul512(); }

ZARNO_CLMUL512_TARGET std::uint32_t Crc32UpdateClmul512(std::uint32_t Reg, const std::uint8_t* Data,
                                                        std::size_t Count)
{
  if (Count < StrideBytes)
    return Crc32UpdateClmul(Reg, Data, Count);

  // A register carried in joins the first 32 bits of the data: the top of
  // the lowest lane.
  __m512i A[Registers];
  for (std::size_t k = 0; k < Registers; ++k)
    A[k] = Load(Data + k * RegisterBytes);
  A[0] = _mm512_xor_si512(A[0], _mm512_zextsi128_si512(_mm_set_epi32(static_cast<int>(Reg), 0, 0, 0)));
  Data += StrideBytes;
  Count -= StrideBytes;

  const __m512i ByStride = Multipliers(OneStride);
  for (; Count >= StrideBytes; Count -= StrideBytes, Data += StrideBytes)
    for (std::size_t k = 0; k < Registers; ++k)
      A[k] = _mm512_xor_si512(Fold(A[k], ByStride), Load(Data + k * RegisterBytes));

  __m512i X = A[Registers - 1];
  for (std::size_t k = 0; k + 1 < Registers; ++k)
    X = _mm512_xor_si512(X, Fold(A[k], Multipliers(ToLastRegister[k])));
  const __m512i ByRegister = Multipliers(OneRegister);
  for (; Count >= RegisterBytes; Count -= RegisterBytes, Data += RegisterBytes)
    X = _mm512_xor_si512(Fold(X, ByRegister), Load(Data));

  std::uint8_t Remainder[RegisterBytes];
  _mm512_storeu_si512(Remainder, Reversed(X));
  return Crc32UpdateClmul(Crc32UpdateClmul(0, Remainder, RegisterBytes), Data, Count);
}
