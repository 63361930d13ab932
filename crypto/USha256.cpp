/*
 * Hashes a message in 64-byte blocks. Update tops up a partly filled FBlock, compresses whole
 * blocks straight from the caller's memory and keeps the remainder, while Compress folds each
 * block into FState. Final pads through Update itself, reads the digest out of FState and resets,
 * so one object can hash messages one after another.
 */
#include "crypto/USha256.h"

#include <algorithm>
#include <cstring>

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes (FIPS 180-4, 4.2.2).
constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// N must stay within 1 to 31, as a shift by 32 is undefined; the callers use 2 to 25.
constexpr std::uint32_t Rotr(std::uint32_t X, int N) { return (X >> N) | (X << (32 - N)); }

}  // namespace

TSha256::TSha256() { Reset(); }

void TSha256::Reset()
{
  // The first 32 bits of the fractional parts of the square roots of the
  // first 8 primes (FIPS 180-4, 5.3.3).
  FState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  FBlockLength = 0;
  FLength = 0;
}

void TSha256::Compress(const std::uint8_t* Block)
{
  std::uint32_t W[64];
  for (int T = 0; T < 16; ++T)
    W[T] = std::uint32_t(Block[4 * T]) << 24 | std::uint32_t(Block[4 * T + 1]) << 16 |
           std::uint32_t(Block[4 * T + 2]) << 8 | std::uint32_t(Block[4 * T + 3]);
  for (int T = 16; T < 64; ++T) {
    const std::uint32_t S0 = Rotr(W[T - 15], 7) ^ Rotr(W[T - 15], 18) ^ (W[T - 15] >> 3);
    const std::uint32_t S1 = Rotr(W[T - 2], 17) ^ Rotr(W[T - 2], 19) ^ (W[T - 2] >> 10);
    // Sums wrap modulo 2^32, as SHA-256 requires, which is why the words are unsigned and 32 bits
    // wide.
    W[T] = W[T - 16] + S0 + W[T - 7] + S1;
  }
  std::uint32_t A = FState[0], B = FState[1], C = FState[2], D = FState[3];
  std::uint32_t E = FState[4], F = FState[5], G = FState[6], H = FState[7];
  for (int T = 0; T < 64; ++T) {
    const std::uint32_t T1 = H + (Rotr(E, 6) ^ Rotr(E, 11) ^ Rotr(E, 25)) + ((E & F) ^ (~E & G)) + K[T] + W[T];
    const std::uint32_t T2 = (Rotr(A, 2) ^ Rotr(A, 13) ^ Rotr(A, 22)) + ((A & B) ^ (A & C) ^ (B & C));
    // Shifted from H down to A so that each variable is read before it is overwritten.
    H = G;
    G = F;
    F = E;
    E = D + T1;
    D = C;
    C = B;
    B = A;
    A = T1 + T2;
  }
  FState[0] += A;
  FState[1] += B;
  FState[2] += C;
  FState[3] += D;
  FState[4] += E;
  FState[5] += F;
  FState[6] += G;
  FState[7] += H;
}

void TSha256::Update(const void* Data, std::size_t Size)
{
  const auto* Bytes = static_cast<const std::uint8_t*>(Data);
  FLength += Size;
  if (FBlockLength > 0) {
    // With 60 bytes waiting and 10 arriving, 4 complete the block and the other 6 go on to the
    // code below.
    const std::size_t Taken = std::min(Size, FBlock.size() - FBlockLength);
    std::memcpy(FBlock.data() + FBlockLength, Bytes, Taken);
    FBlockLength += Taken;
    Bytes += Taken;
    Size -= Taken;
    // Returning here keeps FBlockLength; the assignment at the end would set it to the 0 bytes
    // left over.
    if (FBlockLength < FBlock.size())
      return;
    Compress(FBlock.data());
    FBlockLength = 0;
  }
  for (; Size >= FBlock.size(); Bytes += FBlock.size(), Size -= FBlock.size())
    Compress(Bytes);
  if (Size > 0)
    std::memcpy(FBlock.data(), Bytes, Size);
  FBlockLength = Size;
}

TSha256::TDigest TSha256::Final()
{
  // A 1 bit, zeros up to 8 bytes short of a block's end, and the message's
  // length in bits, big-endian (FIPS 180-4, 5.1.1).
  const std::uint64_t Bits = FLength * 8;
  // Bits is taken before this because Update also counts the padding in FLength. For the 3-byte
  // message "abc", 0x80 makes 4 bytes, 52 zeros make 56, and the 8 bytes holding the length 24
  // fill the block.
  const std::uint8_t One = 0x80;
  Update(&One, 1);
  const std::uint8_t Zero = 0;
  // From 61 waiting bytes the length no longer fits, so 3 zeros finish this block and 56 more
  // start another.
  while (FBlockLength != 56)
    Update(&Zero, 1);
  std::uint8_t Length[8];
  for (int I = 0; I < 8; ++I)
    Length[I] = static_cast<std::uint8_t>(Bits >> (56 - 8 * I));
  Update(Length, sizeof Length);

  TDigest Digest;
  for (int I = 0; I < 8; ++I)
    for (int J = 0; J < 4; ++J)
      Digest[static_cast<std::size_t>(4 * I + J)] = static_cast<std::uint8_t>(FState[static_cast<std::size_t>(I)] >> (24 - 8 * J));
  Reset();
  return Digest;
}

std::string TSha256::Hex(const TDigest& Digest)
{
  static const char Digits[] = "0123456789abcdef";
  std::string Text;
  for (const std::uint8_t Byte : Digest) {
    // High digit first, and a leading zero is kept: 0x0a gives "0a".
    Text += Digits[Byte >> 4];
    Text += Digits[Byte & 15];
  }
  return Text;
}
