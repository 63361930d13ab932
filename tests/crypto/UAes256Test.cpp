// AES-256 on each path this processor runs, against the published vectors:
// the key expansion, one block each way, and CBC decryption across blocks.
#include "crypto/UAes256.h"
#include "crypto/UAesNi.h"
#include "tests/crypto/UAesPathsForTest.h"
#include "tests/crypto/UAesVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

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

class Aes256PathTest : public testing::TestWithParam<TAesPath> {
protected:
  void Encrypt(const TAesKeySchedule& Rk, const std::uint8_t* In, std::uint8_t* Out) const
  {
    GetParam() == TAesPath::AesNi ? AesNiEncryptBlock(Rk, In, Out) : AesEncryptBlock(Rk, In, Out);
  }
  void Decrypt(const TAesKeySchedule& Drk, const std::uint8_t* In, std::uint8_t* Out) const
  {
    GetParam() == TAesPath::AesNi ? AesNiDecryptBlock(Drk, In, Out) : AesDecryptBlock(Drk, In, Out);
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
  std::array<std::uint8_t, AesBlockBytes> CV{};
  std::copy(SpIV.begin(), SpIV.end(), CV.begin());
  if (GetParam() == TAesPath::AesNi) {
    AesNiDecryptCBC(Drk, CV.data(), SpCipher.data(), Out.data(), SpCipher.size() / AesBlockBytes);
  } else {
    for (std::size_t At = 0; At < SpCipher.size(); At += AesBlockBytes) {
      Decrypt(Drk, SpCipher.data() + At, Out.data() + At);
      for (int k = 0; k < AesBlockBytes; ++k)
        Out[At + k] ^= CV[k];
      std::copy(SpCipher.begin() + At, SpCipher.begin() + At + AesBlockBytes, CV.begin());
    }
  }
  EXPECT_EQ(Out, SpPlain);
  EXPECT_EQ(TBytes(CV.begin(), CV.end()), TBytes(SpCipher.end() - AesBlockBytes, SpCipher.end()));
}

INSTANTIATE_TEST_SUITE_P(Paths, Aes256PathTest, testing::ValuesIn(AvailableAesPaths()),
                         [](const testing::TestParamInfo<TAesPath>& Info) { return AesPathTestName(Info.param); });

}  // namespace
