// AES-256 on each path this processor runs, against the published vectors:
// the key expansion, one block each way, and CBC decryption across blocks;
// and each path's CBC decryption against the portable code's at every
// count of blocks the wide steps leave over and at random counts.
#include "crypto/UAes256.h"
#include "crypto/UAesNi.h"
#include "crypto/UAesVaes.h"
#include "tests/crypto/UAesPathsForTest.h"
#include "tests/crypto/UAesVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace {

using namespace AesVectors;

TBytes RoundKey(const TAesKeySchedule& Schedule, int Round)
{
  return {Schedule.Bytes[Round], Schedule.Bytes[Round] + AesBlockBytes};
}

TEST(Aes256, KeyExpansionGivesTheAppendixA3Schedule)
{
  TAesKeySchedule Rk;
  AesExpandKey(SpKey.data(), Rk);
  EXPECT_EQ(RoundKey(Rk, 0), TBytes(SpKey.begin(), SpKey.begin() + 16));
  EXPECT_EQ(RoundKey(Rk, 1), TBytes(SpKey.begin() + 16, SpKey.end()));
  EXPECT_EQ(RoundKey(Rk, AesRounds), SpLastRoundKey);

  TAesKeySchedule Drk;
  AesInverseKeySchedule(Rk, Drk);
  EXPECT_EQ(RoundKey(Drk, 0), RoundKey(Rk, 0));
  EXPECT_EQ(RoundKey(Drk, AesRounds), RoundKey(Rk, AesRounds));
  EXPECT_NE(RoundKey(Drk, 1), RoundKey(Rk, 1));
}

using TChain = std::array<std::uint8_t, AesBlockBytes>;

// CBC decryption of Blocks blocks on Path, chained to CV; the portable code
// block by block, the others as the package cipher calls them.
void DecryptCbc(TAesPath Path, const TAesKeySchedule& Drk, TChain& CV, const std::uint8_t* In, std::uint8_t* Out,
                std::size_t Blocks)
{
  if (Path == TAesPath::Vaes)
    return AesVaesDecryptCBC(Drk, CV.data(), In, Out, Blocks);
  if (Path == TAesPath::AesNi)
    return AesNiDecryptCBC(Drk, CV.data(), In, Out, Blocks);
  for (std::size_t At = 0; At < Blocks * AesBlockBytes; At += AesBlockBytes) {
    TChain Cipher;
    std::copy(In + At, In + At + AesBlockBytes, Cipher.begin());
    AesDecryptBlock(Drk, Cipher.data(), Out + At);
    for (int k = 0; k < AesBlockBytes; ++k)
      Out[At + k] ^= CV[k];
    CV = Cipher;
  }
}

TBytes RandomBytes(std::size_t Count, std::uint32_t Seed)
{
  std::mt19937 Generator(Seed);
  TBytes Out(Count);
  for (auto& B : Out)
    B = static_cast<std::uint8_t>(Generator() >> 24);
  return Out;
}

class Aes256PathTest : public testing::TestWithParam<TAesPath> {
protected:
  // One block: the AES-NI code on both paths with the AES instructions.
  void Encrypt(const TAesKeySchedule& Rk, const std::uint8_t* In, std::uint8_t* Out) const
  {
    GetParam() != TAesPath::Portable ? AesNiEncryptBlock(Rk, In, Out) : AesEncryptBlock(Rk, In, Out);
  }
  void Decrypt(const TAesKeySchedule& Drk, const std::uint8_t* In, std::uint8_t* Out) const
  {
    GetParam() != TAesPath::Portable ? AesNiDecryptBlock(Drk, In, Out) : AesDecryptBlock(Drk, In, Out);
  }
};

TEST_P(Aes256PathTest, OneBlockEachWayAsAppendixC3)
{
  TAesKeySchedule Rk;
  TAesKeySchedule Drk;
  AesExpandKey(FipsKey.data(), Rk);
  AesInverseKeySchedule(Rk, Drk);

  TBytes Out(AesBlockBytes);
  Encrypt(Rk, FipsPlain.data(), Out.data());
  EXPECT_EQ(Out, FipsCipher);
  Decrypt(Drk, FipsCipher.data(), Out.data());
  EXPECT_EQ(Out, FipsPlain);

  // In place, both ways.
  Encrypt(Rk, Out.data(), Out.data());
  EXPECT_EQ(Out, FipsCipher);
  Decrypt(Drk, Out.data(), Out.data());
  EXPECT_EQ(Out, FipsPlain);
}

TEST_P(Aes256PathTest, CbcDecryptionChainsBlocksAsF26)
{
  TAesKeySchedule Rk;
  TAesKeySchedule Drk;
  AesExpandKey(SpKey.data(), Rk);
  AesInverseKeySchedule(Rk, Drk);

  TBytes Out(SpCipher.size());
  TChain CV{};
  std::copy(SpIV.begin(), SpIV.end(), CV.begin());
  DecryptCbc(GetParam(), Drk, CV, SpCipher.data(), Out.data(), SpCipher.size() / AesBlockBytes);
  EXPECT_EQ(Out, SpPlain);
  EXPECT_EQ(TBytes(CV.begin(), CV.end()), TBytes(SpCipher.end() - AesBlockBytes, SpCipher.end()));
}

// The four blocks of F.2.6 and then the IV as a fifth, sixteen times over:
// after each IV, the four decrypt as in F.2.6 again. Five blocks a turn put
// the vector at every position of a 16-block step and of a register.
TEST_P(Aes256PathTest, CbcDecryptionGivesF26AtEveryPositionOfAWideStep)
{
  TAesKeySchedule Rk;
  TAesKeySchedule Drk;
  AesExpandKey(SpKey.data(), Rk);
  AesInverseKeySchedule(Rk, Drk);

  constexpr std::size_t Turns = 16, TurnBlocks = 5, TurnBytes = TurnBlocks * AesBlockBytes;
  TBytes Cipher;
  for (std::size_t Turn = 0; Turn < Turns; ++Turn) {
    Cipher.insert(Cipher.end(), SpCipher.begin(), SpCipher.end());
    Cipher.insert(Cipher.end(), SpIV.begin(), SpIV.end());
  }
  for (const bool InPlace : {false, true}) {
    SCOPED_TRACE(InPlace ? "in place" : "into another buffer");
    TBytes Out = InPlace ? Cipher : TBytes(Cipher.size());
    TChain CV{};
    std::copy(SpIV.begin(), SpIV.end(), CV.begin());
    DecryptCbc(GetParam(), Drk, CV, InPlace ? Out.data() : Cipher.data(), Out.data(), Turns * TurnBlocks);
    for (std::size_t Turn = 0; Turn < Turns; ++Turn)
      EXPECT_EQ(TBytes(Out.begin() + Turn * TurnBytes, Out.begin() + Turn * TurnBytes + SpPlain.size()), SpPlain)
          << "turn " << Turn;
    EXPECT_EQ(TBytes(CV.begin(), CV.end()), SpIV);
  }
}

// Every count of blocks up to four 16-block steps and some over, then
// random counts, each into another buffer and in place, in one call and
// split in two: each path gives the portable code's plaintext and chain.
TEST_P(Aes256PathTest, CbcDecryptionMatchesThePortableCodeAtEveryCount)
{
  TAesKeySchedule Rk;
  TAesKeySchedule Drk;
  const TBytes Key = RandomBytes(AesKeyBytes, 1);
  AesExpandKey(Key.data(), Rk);
  AesInverseKeySchedule(Rk, Drk);
  const TBytes IV = RandomBytes(AesBlockBytes, 2);

  std::vector<std::size_t> Counts;
  for (std::size_t Blocks = 0; Blocks <= 4 * 16 + 15; ++Blocks)
    Counts.push_back(Blocks);
  std::mt19937 Generator(3);
  for (int i = 0; i < 20; ++i)
    Counts.push_back(std::uniform_int_distribution<std::size_t>(80, 5000)(Generator));

  for (const std::size_t Blocks : Counts) {
    const TBytes Cipher = RandomBytes(Blocks * AesBlockBytes, static_cast<std::uint32_t>(Blocks));
    TBytes Expected(Cipher.size());
    TChain ExpectedCV;
    std::copy(IV.begin(), IV.end(), ExpectedCV.begin());
    DecryptCbc(TAesPath::Portable, Drk, ExpectedCV, Cipher.data(), Expected.data(), Blocks);

    const std::size_t Split = Blocks == 0 ? 0 : Generator() % Blocks;
    for (const bool InPlace : {false, true})
      for (const std::size_t First : {Blocks, Split}) {
        TBytes Out = InPlace ? Cipher : TBytes(Cipher.size(), 0xA5);
        const std::uint8_t* In = InPlace ? Out.data() : Cipher.data();
        TChain CV;
        std::copy(IV.begin(), IV.end(), CV.begin());
        DecryptCbc(GetParam(), Drk, CV, In, Out.data(), First);
        DecryptCbc(GetParam(), Drk, CV, In + First * AesBlockBytes, Out.data() + First * AesBlockBytes,
                   Blocks - First);
        ASSERT_EQ(Out, Expected) << Blocks << " blocks, " << (InPlace ? "in place" : "into another buffer")
                                 << ", first call " << First;
        ASSERT_EQ(CV, ExpectedCV) << Blocks << " blocks";
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Aes256PathTest, testing::ValuesIn(AvailableAesPaths()),
                         [](const testing::TestParamInfo<TAesPath>& Info) { return AesPathTestName(Info.param); });

}  // namespace
