// x86 with AVX2 and VPCLMULQDQ only. The functions that use the 256-bit
// registers carry their own target attribute, so nothing here executes
// before Crc32Clmul256Supported() has said yes.
//
// Each 256-bit register holds two 128-bit remainders of consecutive
// blocks; eight registers run side by side, 256 bytes apart, enough to hide
// the multiplications' latency, while the data eight strides ahead is
// asked for, and are folded into one. Its 32 bytes, congruent to everything
// so far, and the bytes after the last whole 32, then go to the 128-bit
// code.
#include "checksum/UCrc32Clmul.h"

#include "checksum/UCrc32Fold.h"
#include "cpu/UX86Features.h"

#include <immintrin.h>

#include <array>
#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__)
#define ZARNO_CLMUL256_TARGET
#else
#define ZARNO_CLMUL256_TARGET __attribute__((target("avx2,pclmul,vpclmulqdq")))
#endif

namespace {

constexpr std::size_t BlocksPerRegister = 2;
constexpr std::size_t RegisterBytes = BlocksPerRegister * Crc32FoldBlockBytes;
constexpr std::size_t Registers = 8;
constexpr std::size_t StrideBytes = Registers * RegisterBytes;

// Over a body much larger than the caches, the folds outrun what the
// hardware's own prefetching brings in, and the loop waits on memory: each
// stride asks for the lines of the stride eight ahead, 2 KiB (measured
// beside 512 bytes, 1 and 4 KiB ahead, and none: a fifth faster than none
// over 64 MiB, the same over 8 KiB). A request past the end of the data is
// harmless: a prefetch never faults.
constexpr std::size_t CacheLineBytes = 64;
constexpr std::size_t PrefetchAheadBytes = 8 * StrideBytes;

// The address Ahead bytes after Data, reckoned as a number: past the end of
// the data no pointer may be formed.
const char* PrefetchAddress(const std::uint8_t* Data, std::size_t Ahead)
{
  return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(Data) + Ahead);
}

constexpr TFoldDistance OneRegister = BlocksApart(BlocksPerRegister);
constexpr TFoldDistance OneStride = BlocksApart(Registers * BlocksPerRegister);

// From register k to the last register when the eight are folded into one;
// computed by the compiler.
constexpr std::array<TFoldDistance, Registers - 1> ToLastRegister = [] {
  std::array<TFoldDistance, Registers - 1> D{};
  for (std::size_t k = 0; k + 1 < Registers; ++k)
    D[k] = BlocksApart((Registers - 1 - k) * BlocksPerRegister);
  return D;
}();

// The distance's multipliers in both 128-bit lanes.
ZARNO_CLMUL256_TARGET inline __m256i Multipliers(const TFoldDistance& D)
{
  return _mm256_set_epi64x(D.High, D.Low, D.High, D.Low);
}

// Each lane of A moved on by the distance whose multipliers are By.
ZARNO_CLMUL256_TARGET inline __m256i Fold(__m256i A, __m256i By)
{
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(A, By, 0x00), _mm256_clmulepi64_epi128(A, By, 0x11));
}

// In each lane, byte 0 of the block becomes the most significant byte; the
// same shuffle turns it back.
ZARNO_CLMUL256_TARGET inline __m256i Reversed(__m256i V)
{
  // Byte k of a lane takes byte 15 - k: the low quadword of the index
  // pattern reads 15 down to 8, the high one 7 down to 0.
  constexpr long long High = 0x0001020304050607, Low = 0x08090A0B0C0D0E0F;
  return _mm256_shuffle_epi8(V, _mm256_set_epi64x(High, Low, High, Low));
}

ZARNO_CLMUL256_TARGET inline __m256i Load(const std::uint8_t* P)
{
  return Reversed(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(P)));
}

}  // namespace

bool Crc32Clmul256Supported() { return X86HasClmul256(); }

ZARNO_CLMUL256_TARGET std::uint32_t Crc32UpdateClmul256(std::uint32_t Reg, const std::uint8_t* Data,
                                                        std::size_t Count)
{
  if (Count < StrideBytes)
    return Crc32UpdateClmul(Reg, Data, Count);

  // A register carried in joins the first 32 bits of the data: the top of
  // the lower lane.
  __m256i A[Registers];
  for (std::size_t k = 0; k < Registers; ++k)
    A[k] = Load(Data + k * RegisterBytes);
  A[0] = _mm256_xor_si256(A[0], _mm256_set_epi32(0, 0, 0, 0, static_cast<int>(Reg), 0, 0, 0));
  Data += StrideBytes;
  Count -= StrideBytes;

  const __m256i ByStride = Multipliers(OneStride);
  for (; Count >= StrideBytes; Count -= StrideBytes, Data += StrideBytes) {
    for (std::size_t Line = 0; Line < StrideBytes; Line += CacheLineBytes)
      _mm_prefetch(PrefetchAddress(Data, PrefetchAheadBytes + Line), _MM_HINT_T0);
    for (std::size_t k = 0; k < Registers; ++k)
      A[k] = _mm256_xor_si256(Fold(A[k], ByStride), Load(Data + k * RegisterBytes));
  }

  __m256i X = A[Registers - 1];
  for (std::size_t k = 0; k + 1 < Registers; ++k)
    X = _mm256_xor_si256(X, Fold(A[k], Multipliers(ToLastRegister[k])));
  const __m256i ByRegister = Multipliers(OneRegister);
  for (; Count >= RegisterBytes; Count -= RegisterBytes, Data += RegisterBytes)
    X = _mm256_xor_si256(Fold(X, ByRegister), Load(Data));

  std::uint8_t Remainder[RegisterBytes];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Remainder), Reversed(X));
  return Crc32UpdateClmul(Crc32UpdateClmul(0, Remainder, RegisterBytes), Data, Count);
}
