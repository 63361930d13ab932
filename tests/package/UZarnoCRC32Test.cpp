#include "package/UZarnoCRC32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct TCRCCase {
  const char* Name;
  std::vector<std::uint8_t> Data;
  std::int64_t Count;  // bytes of Data to process
  std::uint32_t Expected;
};

std::vector<std::uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> A, const std::vector<std::uint8_t>& B)
{
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Worked values of the package checksum: "abc" -> 0x2C17398C and
// "123456789" -> 0x89A1897F (CRC-32 with polynomial 0x04C11DB7, init 0,
// no reflection, no final XOR); the single byte 0x01 gives the polynomial.
const TCRCCase CRCCases[] = {
    {"Abc", Bytes("abc"), 3, 0x2C17398Cu},
    {"Digits", Bytes("123456789"), 9, 0x89A1897Fu},
    {"SingleOne", {0x01}, 1, 0x04C11DB7u},
    {"SingleFF", {0xFF}, 1, 0xB1F740B4u},
    {"ZeroBytes", std::vector<std::uint8_t>(1000, 0), 1000, 0},
    {"EmptyCount", Bytes("abc"), 0, 0},
    {"NegativeCount", Bytes("abc"), -1, 0},
    // Only the low 32 bits of the count count, taken as signed.
    {"CountLow32BitsNegative", Bytes("abc"), std::int64_t{0x1FFFFFFFF}, 0},
    {"CountLow32Bits", Bytes("abc"), (std::int64_t{1} << 32) + 3, 0x2C17398Cu},
    // A count shorter than the array covers only the leading bytes.
    {"CountShorterThanArray", Bytes("abcXYZ"), 3, 0x2C17398Cu},
    // Zero-residue rule: appending the big-endian checksum gives 0; the
    // same four bytes in reverse order do not.
    {"ResidueBigEndian", Concat(Bytes("abc"), {0x2C, 0x17, 0x39, 0x8C}), 7, 0},
    {"ResidueDigits", Concat(Bytes("123456789"), {0x89, 0xA1, 0x89, 0x7F}), 13, 0},
};

void PrintTo(const TCRCCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CRC32Test : public testing::TestWithParam<TCRCCase> {};

TEST_P(CRC32Test, GivesTheExpectedChecksum)
{
  const TCRCCase& Case = GetParam();
  EXPECT_EQ(CalcCRC32(Case.Data.data(), Case.Count), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Values, CRC32Test, testing::ValuesIn(CRCCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CRC32, ReversedChecksumBytesDoNotGiveZero)
{
  const std::vector<std::uint8_t> Data = Concat(Bytes("abc"), {0x8C, 0x39, 0x17, 0x2C});
  EXPECT_NE(CalcCRC32(Data.data(), 7), 0u);
}

TEST(CRC32, SecondInitialisationChangesNothing)
{
  InitCRC32Table();
  InitCRC32Table();
  const auto Data = Bytes("123456789");
  EXPECT_EQ(CalcCRC32(Data.data(), 9), 0x89A1897Fu);
}

}  // namespace
