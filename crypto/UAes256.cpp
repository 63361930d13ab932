/*
 * Encrypts and decrypts single 16-byte blocks with AES-256, using lookup tables that join byte
 * substitution and column mixing. AesExpandKey makes the round keys, which AesEncryptBlock takes
 * as they are; AesDecryptBlock needs them passed through AesInverseKeySchedule first and reads
 * them from the last round to the first. Inside, a block is four 32-bit words, one per column with
 * its first byte on top, whatever the byte order of the machine.
 */
#include "crypto/UAes256.h"

#include "crypto/USecureWipe.h"

#include <array>

// The S-boxes and round tables are computed at compile time from the field
// arithmetic of FIPS 197 section 4, so no table is typed in by hand.
namespace {

using TByteTable = std::array<std::uint8_t, 256>;
using TWordTable = std::array<std::uint32_t, 256>;

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 (FIPS 197 4.2).
constexpr std::uint8_t GMul(std::uint8_t A, std::uint8_t B)
{
  // Shift and add: A doubles each turn and goes into P where B has a bit. With A 0x80 and B 2,
  // doubling drops the top bit and folds 0x1B back in, so the product is 0x1B.
  std::uint8_t P = 0;
  for (int i = 0; i < 8; ++i) {
    if (B & 1)
      P ^= A;
    const bool Carry = (A & 0x80) != 0;
    A = static_cast<std::uint8_t>(A << 1);
    if (Carry)
      A ^= 0x1B;
    B >>= 1;
  }
  return P;
}

constexpr std::uint8_t RotL8(std::uint8_t X, int N)
{
  return static_cast<std::uint8_t>((X << N) | (X >> (8 - N)));
}

// FIPS 197 5.1.1: multiplicative inverse (0 maps to 0), then the affine map.
constexpr TByteTable MakeSBox()
{
  TByteTable S{};
  for (int x = 0; x < 256; ++x) {
    std::uint8_t Inv = 0;
    if (x != 0) {
      // x^254 is the inverse of x in GF(2^8).
      std::uint8_t Power = static_cast<std::uint8_t>(x);
      Inv = 1;
      // Square and multiply: 254 is 11111110 in binary, so Inv gathers x^2, x^4 and so on up to
      // x^128, whose exponents add up to 254.
      for (int e = 254; e > 0; e >>= 1) {
        if (e & 1)
          Inv = GMul(Inv, Power);
        Power = GMul(Power, Power);
      }
    }
    // For x = 0 the inverse is 0 and only the constant remains, so S[0] is 0x63.
    S[x] = static_cast<std::uint8_t>(Inv ^ RotL8(Inv, 1) ^ RotL8(Inv, 2) ^ RotL8(Inv, 3) ^
                                     RotL8(Inv, 4) ^ 0x63);
  }
  return S;
}

constexpr TByteTable MakeInverse(const TByteTable& S)
{
  TByteTable Si{};
  // S is a permutation, so each slot is filled exactly once: S[0x53] is 0xED, hence Si[0xED] is
  // 0x53.
  for (int x = 0; x < 256; ++x)
    Si[S[x]] = static_cast<std::uint8_t>(x);
  return Si;
}

constexpr std::uint32_t Word(std::uint8_t B0, std::uint8_t B1, std::uint8_t B2, std::uint8_t B3)
{
  return (std::uint32_t{B0} << 24) | (std::uint32_t{B1} << 16) | (std::uint32_t{B2} << 8) | B3;
}

// N must be from 1 to 31: at 0 the left shift would be by 32 bits, which is undefined. That is why
// the table makers treat rotation 0 apart.
constexpr std::uint32_t RotR32(std::uint32_t X, int N) { return (X >> N) | (X << (32 - N)); }

constexpr TByteTable SBox = MakeSBox();
constexpr TByteTable InvSBox = MakeInverse(SBox);

// Te0[x]: the MixColumns column (02, 01, 01, 03) times S[x]; Td0[x]: the
// InvMixColumns column (0e, 09, 0d, 0b) times InvS[x]. Te1..Te3 and Td1..Td3
// are the same words rotated by one, two and three bytes.
constexpr TWordTable MakeTe(int Rotation)
{
  TWordTable T{};
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t s = SBox[x];
    // For x = 0, s is 0x63 and the word is 0xC66363A5.
    const std::uint32_t W = Word(GMul(s, 2), s, s, GMul(s, 3));
    T[x] = Rotation ? RotR32(W, 8 * Rotation) : W;
  }
  return T;
}

constexpr TWordTable MakeTd(int Rotation)
{
  TWordTable T{};
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t s = InvSBox[x];
    // For x = 0, s is 0x52 and the word is 0x51F4A750.
    const std::uint32_t W = Word(GMul(s, 14), GMul(s, 9), GMul(s, 13), GMul(s, 11));
    T[x] = Rotation ? RotR32(W, 8 * Rotation) : W;
  }
  return T;
}

constexpr TWordTable Te0 = MakeTe(0), Te1 = MakeTe(1), Te2 = MakeTe(2), Te3 = MakeTe(3);
constexpr TWordTable Td0 = MakeTd(0), Td1 = MakeTd(1), Td2 = MakeTd(2), Td3 = MakeTd(3);

// A slip in the field arithmetic that touches these values stops the build instead of giving wrong
// ciphertext.
static_assert(SBox[0x00] == 0x63 && SBox[0x53] == 0xED && SBox[0xFF] == 0x16,
              "S-box values of FIPS 197 Figure 7");

std::uint32_t LoadBE(const std::uint8_t* P)
{
  return Word(P[0], P[1], P[2], P[3]);
}

void StoreBE(std::uint8_t* P, std::uint32_t W)
{
  P[0] = static_cast<std::uint8_t>(W >> 24);
  P[1] = static_cast<std::uint8_t>(W >> 16);
  P[2] = static_cast<std::uint8_t>(W >> 8);
  P[3] = static_cast<std::uint8_t>(W);
}

// Index 0 is the top byte, the one that came first in memory.
std::uint8_t Byte(std::uint32_t W, int Index) { return static_cast<std::uint8_t>(W >> (24 - 8 * Index)); }

std::uint32_t SubWord(std::uint32_t W)
{
  return Word(SBox[Byte(W, 0)], SBox[Byte(W, 1)], SBox[Byte(W, 2)], SBox[Byte(W, 3)]);
}

// Mixes one column of a round key. It multiplies directly, since the Td tables would put the bytes
// through the inverse S-box as well.
std::uint32_t InvMixColumn(std::uint32_t W)
{
  const std::uint8_t a0 = Byte(W, 0), a1 = Byte(W, 1), a2 = Byte(W, 2), a3 = Byte(W, 3);
  return Word(GMul(a0, 14) ^ GMul(a1, 11) ^ GMul(a2, 13) ^ GMul(a3, 9),
              GMul(a0, 9) ^ GMul(a1, 14) ^ GMul(a2, 11) ^ GMul(a3, 13),
              GMul(a0, 13) ^ GMul(a1, 9) ^ GMul(a2, 14) ^ GMul(a3, 11),
              GMul(a0, 11) ^ GMul(a1, 13) ^ GMul(a2, 9) ^ GMul(a3, 14));
}

}  // namespace

void AesExpandKey(const std::uint8_t* Key, TAesKeySchedule& Rk)
{
  constexpr int Nk = AesKeyBytes / 4;
  constexpr int Words = 4 * (AesRounds + 1);
  std::uint32_t w[Words];
  // These words hold the key itself and all that is derived from it, so they must not stay behind
  // on the stack.
  TWipeOnExit WipeWords(w, sizeof w);
  for (int i = 0; i < Nk; ++i)
    w[i] = LoadBE(Key + 4 * i);
  std::uint8_t Rcon = 0x01;
  // Each word is the one Nk places back XORed with the one before it. With Nk 8, that previous
  // word is first rotated, substituted and given the round constant at words 8, 16, 24 and so on,
  // and only substituted at words 12, 20, 28 and so on.
  for (int i = Nk; i < Words; ++i) {
    std::uint32_t Temp = w[i - 1];
    if (i % Nk == 0) {
      Temp = SubWord((Temp << 8) | (Temp >> 24)) ^ (std::uint32_t{Rcon} << 24);
      // Doubled in the field at each use: 0x01 for word 8, 0x02 for word 16, up to 0x40 for word
      // 56.
      Rcon = GMul(Rcon, 2);
    } else if (i % Nk == 4) {
      Temp = SubWord(Temp);
    }
    w[i] = w[i - Nk] ^ Temp;
  }
  // Word 13 goes to round 3, column 1, that is, bytes 4 to 7 of that round key.
  for (int i = 0; i < Words; ++i)
    StoreBE(&Rk.Bytes[i / 4][4 * (i % 4)], w[i]);
}

void AesInverseKeySchedule(const TAesKeySchedule& Rk, TAesKeySchedule& Drk)
{
  for (int Round = 0; Round <= AesRounds; ++Round)
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t W = LoadBE(&Rk.Bytes[Round][4 * c]);
      // The Td tables mix the columns before the round key is added. Mixing is linear, so the
      // result is right only if the key has been mixed too. The first and last keys are added
      // where no mixing takes place and stay as they are.
      const bool Inner = Round != 0 && Round != AesRounds;
      StoreBE(&Drk.Bytes[Round][4 * c], Inner ? InvMixColumn(W) : W);
    }
}

void AesEncryptBlock(const TAesKeySchedule& Rk, const std::uint8_t* In, std::uint8_t* Out)
{
  const std::uint8_t* K = Rk.Bytes[0];
  // The whole input is read before any output is written, so In and Out may be the same block.
  std::uint32_t s0 = LoadBE(In) ^ LoadBE(K);
  std::uint32_t s1 = LoadBE(In + 4) ^ LoadBE(K + 4);
  std::uint32_t s2 = LoadBE(In + 8) ^ LoadBE(K + 8);
  std::uint32_t s3 = LoadBE(In + 12) ^ LoadBE(K + 12);
  for (int Round = 1; Round < AesRounds; ++Round) {
    K = Rk.Bytes[Round];
    // ShiftRows lies in the choice of words: row r of column c comes from column c + r, modulo 4,
    // so t0 draws on s0, s1, s2 and s3 in turn.
    const std::uint32_t t0 = Te0[s0 >> 24] ^ Te1[(s1 >> 16) & 0xFF] ^ Te2[(s2 >> 8) & 0xFF] ^ Te3[s3 & 0xFF] ^ LoadBE(K);
    const std::uint32_t t1 = Te0[s1 >> 24] ^ Te1[(s2 >> 16) & 0xFF] ^ Te2[(s3 >> 8) & 0xFF] ^ Te3[s0 & 0xFF] ^ LoadBE(K + 4);
    const std::uint32_t t2 = Te0[s2 >> 24] ^ Te1[(s3 >> 16) & 0xFF] ^ Te2[(s0 >> 8) & 0xFF] ^ Te3[s1 & 0xFF] ^ LoadBE(K + 8);
    const std::uint32_t t3 = Te0[s3 >> 24] ^ Te1[(s0 >> 16) & 0xFF] ^ Te2[(s1 >> 8) & 0xFF] ^ Te3[s2 & 0xFF] ^ LoadBE(K + 12);
    // Replaced together only now, because each new column needs bytes of all four old ones.
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  // Last round: SubBytes, ShiftRows, AddRoundKey; no MixColumns.
  K = Rk.Bytes[AesRounds];
  StoreBE(Out, Word(SBox[s0 >> 24], SBox[(s1 >> 16) & 0xFF], SBox[(s2 >> 8) & 0xFF], SBox[s3 & 0xFF]) ^ LoadBE(K));
  StoreBE(Out + 4, Word(SBox[s1 >> 24], SBox[(s2 >> 16) & 0xFF], SBox[(s3 >> 8) & 0xFF], SBox[s0 & 0xFF]) ^ LoadBE(K + 4));
  StoreBE(Out + 8, Word(SBox[s2 >> 24], SBox[(s3 >> 16) & 0xFF], SBox[(s0 >> 8) & 0xFF], SBox[s1 & 0xFF]) ^ LoadBE(K + 8));
  StoreBE(Out + 12, Word(SBox[s3 >> 24], SBox[(s0 >> 16) & 0xFF], SBox[(s1 >> 8) & 0xFF], SBox[s2 & 0xFF]) ^ LoadBE(K + 12));
}

void AesDecryptBlock(const TAesKeySchedule& Drk, const std::uint8_t* In, std::uint8_t* Out)
{
  const std::uint8_t* K = Drk.Bytes[AesRounds];
  // Here too the input is read in full before Out is written, so a block can be decrypted in
  // place.
  std::uint32_t s0 = LoadBE(In) ^ LoadBE(K);
  std::uint32_t s1 = LoadBE(In + 4) ^ LoadBE(K + 4);
  std::uint32_t s2 = LoadBE(In + 8) ^ LoadBE(K + 8);
  std::uint32_t s3 = LoadBE(In + 12) ^ LoadBE(K + 12);
  for (int Round = AesRounds - 1; Round > 0; --Round) {
    K = Drk.Bytes[Round];
    // InvShiftRows turns the other way: row r of column c comes from column c - r, modulo 4, so t0
    // draws on s0, s3, s2 and s1.
    const std::uint32_t t0 = Td0[s0 >> 24] ^ Td1[(s3 >> 16) & 0xFF] ^ Td2[(s2 >> 8) & 0xFF] ^ Td3[s1 & 0xFF] ^ LoadBE(K);
    const std::uint32_t t1 = Td0[s1 >> 24] ^ Td1[(s0 >> 16) & 0xFF] ^ Td2[(s3 >> 8) & 0xFF] ^ Td3[s2 & 0xFF] ^ LoadBE(K + 4);
    const std::uint32_t t2 = Td0[s2 >> 24] ^ Td1[(s1 >> 16) & 0xFF] ^ Td2[(s0 >> 8) & 0xFF] ^ Td3[s3 & 0xFF] ^ LoadBE(K + 8);
    const std::uint32_t t3 = Td0[s3 >> 24] ^ Td1[(s2 >> 16) & 0xFF] ^ Td2[(s1 >> 8) & 0xFF] ^ Td3[s0 & 0xFF] ^ LoadBE(K + 12);
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  // Last round: InvShiftRows, InvSubBytes, AddRoundKey; no InvMixColumns.
  K = Drk.Bytes[0];
  StoreBE(Out, Word(InvSBox[s0 >> 24], InvSBox[(s3 >> 16) & 0xFF], InvSBox[(s2 >> 8) & 0xFF], InvSBox[s1 & 0xFF]) ^ LoadBE(K));
  StoreBE(Out + 4, Word(InvSBox[s1 >> 24], InvSBox[(s0 >> 16) & 0xFF], InvSBox[(s3 >> 8) & 0xFF], InvSBox[s2 & 0xFF]) ^ LoadBE(K + 4));
  StoreBE(Out + 8, Word(InvSBox[s2 >> 24], InvSBox[(s1 >> 16) & 0xFF], InvSBox[(s0 >> 8) & 0xFF], InvSBox[s3 & 0xFF]) ^ LoadBE(K + 8));
  StoreBE(Out + 12, Word(InvSBox[s3 >> 24], InvSBox[(s2 >> 16) & 0xFF], InvSBox[(s1 >> 8) & 0xFF], InvSBox[s0 & 0xFF]) ^ LoadBE(K + 12));
}
