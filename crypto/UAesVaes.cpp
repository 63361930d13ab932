// x86-64 only. Each function that uses the 256-bit AES instructions carries
// its own target attribute, so nothing here executes before
// AesVaesSupported() has said yes.
//
// Sixteen blocks are in flight, two in each of eight registers: enough to
// hide the instructions' latency behind their throughput. Each round key is
// broadcast to both halves of a register as it is needed, so no copy of the
// schedule is left behind. What is left of the blocks after the last whole
// sixteen goes to the AES-NI code.
#include "crypto/UAesVaes.h"

#include "cpu/UX86Features.h"
#include "crypto/UAesNi.h"

#include <immintrin.h>

#if defined(_MSC_VER) && !defined(__clang__)
#define ZARNO_VAES_TARGET
#else
#define ZARNO_VAES_TARGET __attribute__((target("aes,vaes,avx2")))
#endif

namespace {

constexpr std::size_t BlocksPerRegister = 2;
constexpr std::size_t Registers = 8;
constexpr std::size_t StepBlocks = Registers * BlocksPerRegister;
constexpr std::size_t RegisterBytes = BlocksPerRegister * AesBlockBytes;

// Round key Round in both halves.
ZARNO_VAES_TARGET inline __m256i RoundKey(const TAesKeySchedule& Schedule, int Round)
{
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(Schedule.Bytes[Round])));
}

ZARNO_VAES_TARGET inline __m256i Load(const std::uint8_t* P)
{
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P));
}

ZARNO_VAES_TARGET inline void Store(std::uint8_t* P, __m256i V)
{
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(P), V);
}

}  // namespace

bool AesVaesSupported() { return X86HasVaes256() && AesNiSupported(); }

ZARNO_VAES_TARGET void AesVaesDecryptCBC(const TAesKeySchedule& Drk, std::uint8_t* CV, const std::uint8_t* In,
                                         std::uint8_t* Out, std::size_t Blocks)
{
  std::size_t i = 0;
  if (Blocks >= StepBlocks) {
    __m128i Chain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(CV));
    for (; i + StepBlocks <= Blocks; i += StepBlocks) {
      const std::uint8_t* C = In + i * AesBlockBytes;
      std::uint8_t* P = Out + i * AesBlockBytes;
      __m256i S[Registers];
      __m256i Key = RoundKey(Drk, AesRounds);
      for (std::size_t k = 0; k < Registers; ++k)
        S[k] = _mm256_xor_si256(Load(C + k * RegisterBytes), Key);
      for (int Round = AesRounds - 1; Round > 0; --Round) {
        Key = RoundKey(Drk, Round);
        for (std::size_t k = 0; k < Registers; ++k)
          S[k] = _mm256_aesdec_epi128(S[k], Key);
      }
      Key = RoundKey(Drk, 0);
      for (std::size_t k = 0; k < Registers; ++k)
        S[k] = _mm256_aesdeclast_epi128(S[k], Key);
      const __m128i NextChain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(C + (StepBlocks - 1) * AesBlockBytes));
      // Each register's blocks take the ciphertext blocks one before them,
      // which lie one block back. Stored last register first: when
      // decrypting in place, the ciphertext a register takes is still
      // intact when the plaintext after it overwrites its own.
      for (std::size_t k = Registers - 1; k > 0; --k)
        Store(P + k * RegisterBytes, _mm256_xor_si256(S[k], Load(C + k * RegisterBytes - AesBlockBytes)));
      const __m256i First = _mm256_inserti128_si256(_mm256_castsi128_si256(Chain),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(C)), 1);
      Store(P, _mm256_xor_si256(S[0], First));
      Chain = NextChain;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(CV), Chain);
  }
  if (i < Blocks)
    AesNiDecryptCBC(Drk, CV, In + i * AesBlockBytes, Out + i * AesBlockBytes, Blocks - i);
}
