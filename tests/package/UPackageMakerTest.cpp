#include "package/UMemoryStream.h"
#include "package/UPackageLoader.h"
#include "tests/package/UCipherOracle.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/UTempFolder.h"
#include "tools/UPackageMaker.h"

#include <ZarnoBuildSettings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::uint8_t Key[32] = {0xc4, 0x7b, 0x02, 0x94, 0xdb, 0xbb, 0xee, 0x0f, 0xec, 0x47, 0x57,
                              0xf2, 0x2f, 0xfe, 0xee, 0x35, 0x87, 0xca, 0x47, 0x30, 0xc3, 0xd3,
                              0x3b, 0x69, 0x1d, 0xf3, 0x8b, 0xab, 0x07, 0x6b, 0xc5, 0x58};
const std::uint8_t IV[16] = {0x46, 0x4b, 0xdc, 0x1b, 0x6f, 0x1b, 0x34, 0x57,
                             0x4c, 0x2f, 0xab, 0x1f, 0xe8, 0x9c, 0x5b, 0x3e};

// The maker's encipherment against the oracle's, so that maker and loader,
// which share our AES code, cannot share a mistake unnoticed.
TEST(PackageMaker, EncipherMatchesTheOracle)
{
  for (std::size_t Length : {0, 5, 15, 16, 21, 243, 8217}) {
    SCOPED_TRACE(Length);
    const TBytes Plain = PseudoRandomBytes(Length, static_cast<std::uint32_t>(Length) + 7);
    TBytes Ours = Plain;
    EncryptPackage(Ours.data(), Ours.size(), Key, IV);
    EXPECT_EQ(Ours, OracleEncryptPackage(Plain, Key, IV));
  }
}

TEST(PackageMaker, PlainLayout)
{
  const TBytes Plain = MakePlainPackage({{'a', 'b', 'c'}, 1, 0, "v1", ""});
  TBytes Expected = {'a', 'b', 'c', 0x2C, 0x17, 0x39, 0x8C, 'C', 'C', 'O', 'P', 'v', '1'};
  Expected.resize(Expected.size() + 28, 0);
  Expected.push_back(1);
  Expected.push_back(0);
  EXPECT_EQ(Plain, Expected);
}

TEST(PackageMaker, RefusesWhatNoPackageCanHold)
{
  EXPECT_THROW(MakePlainPackage({{}, 0, 0, std::string(31, 'v'), ""}), std::invalid_argument);
  EXPECT_THROW(MakePlainPackage({{}, 2, 0, "v", ""}), std::invalid_argument);
  EXPECT_THROW(MakePlainPackage({{}, 0, 0, "v", "APP"}), std::invalid_argument);
}

// Runs a program and returns its exit status (-1: it did not end within a
// minute) and standard output.
std::pair<int, std::string> RunProgram(const std::string& Program, const std::vector<std::string>& Arguments)
{
  TChildProcess Process(Program, Arguments);
  const int Status = Process.Wait(std::chrono::minutes(1)).value_or(-1);
  return {Status, Process.Output()};
}

TEST(PackageTools, MakeThenInspectAndLoad)
{
  TTempFolder Folder;
  const TBytes Payload = PseudoRandomBytes(5000, 3);
  const std::string PayloadFile = Folder.Write("image.bin", Payload);
  const std::string PackageFile = Folder.File("image.fwu");

  const auto [MakeStatus, MakeOutput] = RunProgram(ZARNO_FWU_MAKE, {PayloadFile, "1", "1", "KRZ-C 7", PackageFile});
  EXPECT_EQ(MakeStatus, 0) << MakeOutput;
  EXPECT_EQ(std::filesystem::file_size(PathFromUtf8(PackageFile)), 5040u);

  TMemoryStream BinFile;
  const TPackageInfo Info =
      LoadPackage(PackageFile, BinFile, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
  EXPECT_EQ(Info.TypeText, "KRZ Cop");
  EXPECT_EQ(Info.VersionText, "KRZ-C 7");
  EXPECT_TRUE(std::equal(Payload.begin(), Payload.end(), BinFile.Data()));

  const auto [InspectStatus, Report] = RunProgram(ZARNO_FWU_INSPECT, {PackageFile});
  EXPECT_EQ(InspectStatus, 0);
  EXPECT_THAT(Report, testing::HasSubstr("Body size:     5008 bytes\n"));
  EXPECT_THAT(Report, testing::HasSubstr("Kind, variant: 1, 1 (KRZ Cop)\n"));
  EXPECT_THAT(Report, testing::HasSubstr("Version text:  \"KRZ-C 7\"\n"));
  EXPECT_THAT(Report, testing::HasSubstr("Checksum:      ok\n"));
  EXPECT_THAT(Report, testing::HasSubstr("Verdict:       loads as KRZ Cop\n"));

  const auto [BadStatus, BadReport] = RunProgram(ZARNO_FWU_INSPECT, {PayloadFile});
  EXPECT_EQ(BadStatus, 1);
  EXPECT_THAT(BadReport, testing::HasSubstr("Checksum:      mismatch\n"));
  EXPECT_THAT(BadReport, testing::HasSubstr("Verdict:       refused: Corrupted binfile: CRC mismatch.\n"));
}

}  // namespace
