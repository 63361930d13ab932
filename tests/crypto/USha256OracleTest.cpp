// SHA-256 against OpenSSL's on random messages of every length around the
// block and padding edges and beyond, fed in random pieces.
#include "crypto/USha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

namespace {

// Hashes the message in one call through OpenSSL's EVP interface. The result goes into a TDigest
// so that the same Hex formats both sides and the test compares plain strings.
std::string OpenSslHex(const std::vector<std::uint8_t>& Message)
{
  TSha256::TDigest Digest{};
  unsigned int Size = 0;
  EXPECT_EQ(EVP_Digest(Message.data(), Message.size(), Digest.data(), &Size, EVP_sha256(), nullptr), 1);
  EXPECT_EQ(Size, Digest.size());
  return TSha256::Hex(Digest);
}

TEST(Sha256Oracle, RandomLengthsAndPieces)
{
  // The fixed seed makes a failing length or message come up again on the next run.
  std::mt19937 Random(20261216);
  std::vector<std::size_t> Lengths;
  for (std::size_t Length = 0; Length <= 200; ++Length)
    Lengths.push_back(Length);
  for (int I = 0; I < 40; ++I)
    Lengths.push_back(std::uniform_int_distribution<std::size_t>(201, 300000)(Random));
  for (const std::size_t Length : Lengths) {
    std::vector<std::uint8_t> Message(Length);
    for (std::uint8_t& Byte : Message)
      Byte = static_cast<std::uint8_t>(Random());
    TSha256 Hash;
    // A piece may end inside a block or span several. For length 0 the loop never runs, so Final
    // is checked without an Update before it.
    for (std::size_t At = 0; At < Length;) {
      const std::size_t Piece = std::min(Length - At, std::uniform_int_distribution<std::size_t>(1, 200)(Random));
      Hash.Update(Message.data() + At, Piece);
      At += Piece;
    }
    ASSERT_EQ(TSha256::Hex(Hash.Final()), OpenSslHex(Message)) << Length << " bytes";
  }
}

}  // namespace
