// SHA-256 against the examples published with FIPS 180-4 (NIST's "Example
// Algorithms", SHA-256: one block, two blocks, and the long message of
// FIPS 180-2 B.3), each fed whole and in uneven pieces.
#include "crypto/USha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the message Piece bytes at a time, the last call taking what is left: 56 bytes in pieces
// of 55 make one call of 55 and one of 1. Piece must not be 0, or the loop would never advance. An
// empty message reaches Final with no Update at all.
std::string HashInPieces(const std::string& Message, std::size_t Piece)
{
  TSha256 Hash;
  for (std::size_t At = 0; At < Message.size(); At += Piece)
    Hash.Update(Message.data() + At, std::min(Piece, Message.size() - At));
  return TSha256::Hex(Hash.Final());
}

struct TVector {
  const char* Name;
  std::string Message;
  const char* Digest;
};

class Sha256Vectors : public testing::TestWithParam<TVector> {};

TEST_P(Sha256Vectors, WholeAndInPieces)
{
  const TVector& V = GetParam();
  // With 64-byte blocks, 55 is the longest tail that still shares its block with the padding byte
  // and the 8-byte length; 64 fills a block and 65 spills one byte over. The size plus one feeds
  // the message whole.
  for (const std::size_t Piece : {std::size_t{1}, std::size_t{3}, std::size_t{55}, std::size_t{64},
                                  std::size_t{65}, std::size_t{1000}, V.Message.size() + 1}) {
    SCOPED_TRACE(Piece);
    EXPECT_EQ(HashInPieces(V.Message, Piece), V.Digest);
  }
}

// Name becomes the end of the test's name, so it must be unique here and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256Vectors,
    testing::Values(
        TVector{"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        TVector{"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        TVector{"Bits448", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        TVector{"Bits896",
                "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmn"
                "opqrstnopqrstu",
                "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        TVector{"MillionA", std::string(1000000, 'a'),
                "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const testing::TestParamInfo<TVector>& Info) { return std::string(Info.param.Name); });

// Final has to reset the state: were the "x" still counted, the second digest would be that of
// "xabc".
TEST(Sha256, FinalStartsANewMessage)
{
  TSha256 Hash;
  Hash.Update("x", 1);
  Hash.Final();
  Hash.Update("abc", 3);
  EXPECT_EQ(TSha256::Hex(Hash.Final()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
