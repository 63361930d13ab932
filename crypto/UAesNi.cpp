// x86 and x86-64 only. Each function that uses the AES instructions carries
// its own target attribute, so the rest of the program runs on any x86-64
// and nothing here executes before AesNiSupported() has said yes.
#include "crypto/UAesNi.h"

#include "cpu/UX86Features.h"

#include <immintrin.h>

#if defined(_MSC_VER) && !defined(__clang__)
#define ZARNO_AESNI_TARGET
#else
#define ZARNO_AESNI_TARGET __attribute__((target("aes,sse2")))
#endif

namespace {

ZARNO_AESNI_TARGET inline __m128i RoundKey(const TAesKeySchedule& Schedule, int Round)
{
  return _mm_load_si128(reinterpret_cast<const __m128i*>(Schedule.Bytes[Round]));
}

ZARNO_AESNI_TARGET inline __m128i Load(const std::uint8_t* P)
{
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
}

ZARNO_AESNI_TARGET inline void Store(std::uint8_t* P, __m128i V)
{
  _mm_storeu_si128(reinterpret_cast<__m128i*>(P), V);
}

ZARNO_AESNI_TARGET inline __m128i DecryptOne(const TAesKeySchedule& Drk, __m128i S)
{
  S = _mm_xor_si128(S, RoundKey(Drk, AesRounds));
  for (int Round = AesRounds - 1; Round > 0; --Round)
    S = _mm_aesdec_si128(S, RoundKey(Drk, Round));
  return _mm_aesdeclast_si128(S, RoundKey(Drk, 0));
}

// Blocks decrypted side by side: the AES instructions are pipelined, so
// eight independent blocks take little longer than one.
constexpr std::size_t Lanes = 8;

}  // namespace

bool AesNiSupported() { return X86HasAes(); }

ZARNO_AESNI_TARGET void AesNiEncryptBlock(const TAesKeySchedule& Rk, const std::uint8_t* In,
                                          std::uint8_t* Out)
{
  __m128i S = _mm_xor_si128(Load(In), RoundKey(Rk, 0));
  for (int Round = 1; Round < AesRounds; ++Round)
    S = _mm_aesenc_si128(S, RoundKey(Rk, Round));
  Store(Out, _mm_aesenclast_si128(S, RoundKey(Rk, AesRounds)));
}

ZARNO_AESNI_TARGET void AesNiDecryptBlock(const TAesKeySchedule& Drk, const std::uint8_t* In,
                                          std::uint8_t* Out)
{
  Store(Out, DecryptOne(Drk, Load(In)));
}

ZARNO_AESNI_TARGET void AesNiDecryptCBC(const TAesKeySchedule& Drk, std::uint8_t* CV,
                                        const std::uint8_t* In, std::uint8_t* Out,
                                        std::size_t Blocks)
{
  __m128i Chain = Load(CV);
  std::size_t i = 0;
  for (; i + Lanes <= Blocks; i += Lanes) {
    const std::uint8_t* C = In + i * AesBlockBytes;
    std::uint8_t* P = Out + i * AesBlockBytes;
    __m128i S[Lanes];
    __m128i Key = RoundKey(Drk, AesRounds);
    for (std::size_t k = 0; k < Lanes; ++k)
      S[k] = _mm_xor_si128(Load(C + k * AesBlockBytes), Key);
    for (int Round = AesRounds - 1; Round > 0; --Round) {
      Key = RoundKey(Drk, Round);
      for (std::size_t k = 0; k < Lanes; ++k)
        S[k] = _mm_aesdec_si128(S[k], Key);
    }
    Key = RoundKey(Drk, 0);
    for (std::size_t k = 0; k < Lanes; ++k)
      S[k] = _mm_aesdeclast_si128(S[k], Key);
    const __m128i NextChain = Load(C + (Lanes - 1) * AesBlockBytes);
    // Stored last block first: when decrypting in place, block k - 1 of the
    // ciphertext is still intact when plaintext block k overwrites block k.
    for (std::size_t k = Lanes - 1; k > 0; --k)
      Store(P + k * AesBlockBytes, _mm_xor_si128(S[k], Load(C + (k - 1) * AesBlockBytes)));
    Store(P, _mm_xor_si128(S[0], Chain));
    Chain = NextChain;
  }
  for (; i < Blocks; ++i) {
    const __m128i Cipher = Load(In + i * AesBlockBytes);
    Store(Out + i * AesBlockBytes, _mm_xor_si128(DecryptOne(Drk, Cipher), Chain));
    Chain = Cipher;
  }
  Store(CV, Chain);
}
