/*
 * Checks the package writer's functions directly, without running a program: the encipherment
 * against the oracle over several lengths, the plain layout against bytes written out by hand, and
 * the input that must be refused with std::invalid_argument.
 */
#include "package/UPackageWriter.h"
#include "tests/package/UCipherOracle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const std::uint8_t Key[32] = {0xc4, 0x7b, 0x02, 0x94, 0xdb, 0xbb, 0xee, 0x0f, 0xec, 0x47, 0x57,
                              0xf2, 0x2f, 0xfe, 0xee, 0x35, 0x87, 0xca, 0x47, 0x30, 0xc3, 0xd3,
                              0x3b, 0x69, 0x1d, 0xf3, 0x8b, 0xab, 0x07, 0x6b, 0xc5, 0x58};
const std::uint8_t IV[16] = {0x46, 0x4b, 0xdc, 0x1b, 0x6f, 0x1b, 0x34, 0x57,
                             0x4c, 0x2f, 0xab, 0x1f, 0xe8, 0x9c, 0x5b, 0x3e};

// The writer's encipherment against the oracle's, so that writer and loader,
// which share the package cipher, cannot share a mistake unnoticed.
TEST(PackageWriter, EncipherMatchesTheOracle)
{
  for (std::size_t Length : {0, 5, 15, 16, 21, 243, 8217}) {
    SCOPED_TRACE(Length);
    const TBytes Plain = PseudoRandomBytes(Length, static_cast<std::uint32_t>(Length) + 7);
    // Enciphered in place, hence the copy: Plain goes to the oracle unchanged.
    TBytes Ours = Plain;
    EncryptPackage(Ours.data(), Ours.size(), Key, IV);
    EXPECT_EQ(Ours, OracleEncryptPackage(Plain, Key, IV));
  }
}

TEST(PackageWriter, PlainLayout)
{
  const TBytes Plain = MakePlainPackage({{'a', 'b', 'c'}, 1, 0, "v1", ""});
  TBytes Expected = {'a', 'b', 'c', 0x2C, 0x17, 0x39, 0x8C, 'C', 'C', 'O', 'P', 'v', '1'};
  // The version field is 30 bytes, zero-filled after "v1"; kind 1 and variant 0 close the 43
  // bytes.
  Expected.resize(Expected.size() + 28, 0);
  Expected.push_back(1);
  Expected.push_back(0);
  EXPECT_EQ(Plain, Expected);
}

TEST(PackageWriter, RefusesWhatNoPackageCanHold)
{
  EXPECT_THROW(MakePlainPackage({{}, 0, 0, std::string(31, 'v'), ""}), std::invalid_argument);
  EXPECT_THROW(MakePlainPackage({{}, 2, 0, "v", ""}), std::invalid_argument);
  // The footer tag has four bytes; a shorter one throws and is not padded.
  EXPECT_THROW(MakePlainPackage({{}, 0, 0, "v", "APP"}), std::invalid_argument);
}

}  // namespace
