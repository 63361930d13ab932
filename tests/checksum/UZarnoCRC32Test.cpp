#include "checksum/UCrc32Path.h"
#include "checksum/UZarnoCRC32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

void PrintTo(TCrc32Path Path, std::ostream* Out) { *Out << Crc32PathName(Path); }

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

// The paths this processor runs; the fast ones must give the reference
// table's register for every input, whatever its length and wherever it
// starts.
std::vector<TCrc32Path> SupportedCrc32Paths(bool WithTable)
{
  std::vector<TCrc32Path> Paths;
  for (TCrc32Path Path : AllCrc32Paths)
    if (Crc32PathSupported(Path) && (WithTable || Path != TCrc32Path::Table))
      Paths.push_back(Path);
  return Paths;
}

std::string PathTestName(const testing::TestParamInfo<TCrc32Path>& Info)
{
  std::string Name = Crc32PathName(Info.param);
  std::erase(Name, '-');
  return Name;
}

std::vector<std::uint8_t> RandomBytes(std::size_t Count, std::uint32_t Seed)
{
  std::mt19937 Generator(Seed);
  std::vector<std::uint8_t> Out(Count);
  for (auto& B : Out)
    B = static_cast<std::uint8_t>(Generator() >> 24);
  return Out;
}

std::uint32_t Reference(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count)
{
  return Crc32Update(TCrc32Path::Table, Reg, Data, Count);
}

class CRC32PathTest : public testing::TestWithParam<TCrc32Path> {};

TEST_P(CRC32PathTest, GivesTheWorkedValues)
{
  for (const TCRCCase& Case : CRCCases) {
    if (Case.Count <= 0 || Case.Count > static_cast<std::int64_t>(Case.Data.size()))
      continue;  // the count rules belong to CalcCRC32
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Crc32Update(GetParam(), 0, Case.Data.data(), static_cast<std::size_t>(Case.Count)), Case.Expected);
  }
  // Long enough for every path's widest step: zeros give 0, and the
  // big-endian checksum appended gives 0.
  const std::vector<std::uint8_t> Zeros(4096, 0);
  EXPECT_EQ(Crc32Update(GetParam(), 0, Zeros.data(), Zeros.size()), 0u);
  std::vector<std::uint8_t> Data = RandomBytes(1000, 1);
  const std::uint32_t Sum = Reference(0, Data.data(), Data.size());
  Data.insert(Data.end(), {std::uint8_t(Sum >> 24), std::uint8_t(Sum >> 16), std::uint8_t(Sum >> 8), std::uint8_t(Sum)});
  EXPECT_EQ(Crc32Update(GetParam(), 0, Data.data(), Data.size()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, CRC32PathTest, testing::ValuesIn(SupportedCrc32Paths(true)), PathTestName);

class CRC32FastPathTest : public testing::TestWithParam<TCrc32Path> {};

// Past two of the widest path's 256-byte steps, so every remainder follows
// at least one whole step, from each offset within a cache line.
TEST_P(CRC32FastPathTest, MatchesTheTableAtEveryLengthAndAlignment)
{
  const std::vector<std::uint8_t> Data = RandomBytes(64 + 600, 2);
  for (std::size_t Offset = 0; Offset < 64; ++Offset)
    for (std::size_t Length = 0; Length <= 600; ++Length)
      ASSERT_EQ(Crc32Update(GetParam(), 0, Data.data() + Offset, Length), Reference(0, Data.data() + Offset, Length))
          << "offset " << Offset << ", length " << Length;
}

TEST_P(CRC32FastPathTest, CarriesTheRegisterFromOneCallToTheNext)
{
  const std::vector<std::uint8_t> Data = RandomBytes(70000, 3);
  const std::uint32_t Whole = Reference(0, Data.data(), Data.size());
  for (const std::size_t Split : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{100}, std::size_t{8191},
                                  std::size_t{69990}}) {
    const std::uint32_t First = Crc32Update(GetParam(), 0, Data.data(), Split);
    EXPECT_EQ(First, Reference(0, Data.data(), Split)) << Split;
    EXPECT_EQ(Crc32Update(GetParam(), First, Data.data() + Split, Data.size() - Split), Whole) << Split;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, CRC32FastPathTest, testing::ValuesIn(SupportedCrc32Paths(false)), PathTestName);

}  // namespace
