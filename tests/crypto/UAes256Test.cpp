// AES-256 on each path this processor runs, against the published vectors:
// the key expansion, one block each way, and CBC decryption across blocks.
#include "crypto/UAes256.h"
#include "crypto/UAesNi.h"
#include "tests/crypto/UAesPathsForTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Hex(const std::string& Text)
{
  TBytes Out;
  for (std::size_t i = 0; i + 1 < Text.size(); i += 2)
    Out.push_back(static_cast<std::uint8_t>(std::stoul(Text.substr(i, 2), nullptr, 16)));
  return Out;
}

TBytes RoundKey(const TAesKeySchedule& Schedule, int Round)
{
  return {Schedule.Bytes[Round], Schedule.Bytes[Round] + AesBlockBytes};
}

// FIPS 197 Appendix C.3.
const TBytes FipsKey = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const TBytes FipsPlain = Hex("00112233445566778899aabbccddeeff");
const TBytes FipsCipher = Hex("8ea2b7ca516745bfeafc49904b496089");

// FIPS 197 Appendix A.3 (key expansion) and NIST SP 800-38A F.2.6 (CBC).
const TBytes SpKey = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const TBytes SpIV = Hex("000102030405060708090a0b0c0d0e0f");
const TBytes SpCipher = Hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6" "9cfc4e967edb808d679f777bc6702c7d"
                            "39f23369a9d9bacfa530e26304231461" "b2eb05e2c39be9fcda6c19078c6a9d1b");
const TBytes SpPlain = Hex("6bc1bee22e409f96e93d7e117393172a" "ae2d8a571e03ac9c9eb76fac45af8e51"
                           "30c81c46a35ce411e5fbc1191a0a52ef" "f69f2445df4f9b17ad2b417be66c3710");

TEST(Aes256, KeyExpansionGivesTheAppendixA3Schedule)
{
  TAesKeySchedule Rk;
  AesExpandKey(SpKey.data(), Rk);
  EXPECT_EQ(RoundKey(Rk, 0), TBytes(SpKey.begin(), SpKey.begin() + 16));
  EXPECT_EQ(RoundKey(Rk, 1), TBytes(SpKey.begin() + 16, SpKey.end()));
  // w[56] to w[59].
  EXPECT_EQ(RoundKey(Rk, AesRounds), Hex("fe4890d1e6188d0b046df344706c631e"));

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
