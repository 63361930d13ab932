/*
 * Checks package making at two levels. EncryptPackage and MakePlainPackage are called directly,
 * the one compared with the oracle, the other with bytes written out by hand. Then the
 * zarno-fwu-make program runs as a child process in a temporary folder: the PackageTools fixture
 * first puts image.bin there, RunMake starts the program and gathers its exit status and both
 * output streams, and the tests compare these and the files left behind. The round trip hands the
 * made package to LoadPackage, so program and loader must agree on key, IV and layout.
 */
#include "package/UPackageLoader.h"
#include "stream/UMemoryStream.h"
#include "tests/package/UCipherOracle.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/UTempFolder.h"
#include "tools/UPackageMaker.h"

#include <ZarnoBuildSettings.h>
#include <ZarnoVersion.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Serves the oracle comparison only; the round trip through the program loads with the key and IV
// of ZarnoBuildSettings.
const std::uint8_t Key[32] = {0xc4, 0x7b, 0x02, 0x94, 0xdb, 0xbb, 0xee, 0x0f, 0xec, 0x47, 0x57,
                              0xf2, 0x2f, 0xfe, 0xee, 0x35, 0x87, 0xca, 0x47, 0x30, 0xc3, 0xd3,
                              0x3b, 0x69, 0x1d, 0xf3, 0x8b, 0xab, 0x07, 0x6b, 0xc5, 0x58};
const std::uint8_t IV[16] = {0x46, 0x4b, 0xdc, 0x1b, 0x6f, 0x1b, 0x34, 0x57,
                             0x4c, 0x2f, 0xab, 0x1f, 0xe8, 0x9c, 0x5b, 0x3e};

// The maker's encipherment against the oracle's, so that maker and loader,
// which share our AES code, cannot share a mistake unnoticed.
TEST(PackageMaker, EncipherMatchesTheOracle)
{
  // Lengths around the 16-byte AES block: nothing, less than a block, exactly one, and whole
  // blocks with a tail, such as 21 = 16 + 5 and 8217 = 513 * 16 + 9.
  for (std::size_t Length : {0, 5, 15, 16, 21, 243, 8217}) {
    SCOPED_TRACE(Length);
    const TBytes Plain = PseudoRandomBytes(Length, static_cast<std::uint32_t>(Length) + 7);
    // EncryptPackage works in place, so it gets a copy; the oracle still needs Plain untouched.
    TBytes Ours = Plain;
    EncryptPackage(Ours.data(), Ours.size(), Key, IV);
    EXPECT_EQ(Ours, OracleEncryptPackage(Plain, Key, IV));
  }
}

TEST(PackageMaker, PlainLayout)
{
  const TBytes Plain = MakePlainPackage({{'a', 'b', 'c'}, 1, 0, "v1", ""});
  // The payload, its CRC-32 0x2C17398C with the high byte first, the tag that goes with kind 1,
  // and the start of the version text.
  TBytes Expected = {'a', 'b', 'c', 0x2C, 0x17, 0x39, 0x8C, 'C', 'C', 'O', 'P', 'v', '1'};
  // Zeros fill the version field to 30 bytes: 2 of text and 28 here. Kind and variant follow, so
  // the package has 3 + 4 + 4 + 30 + 2 = 43 bytes, 40 more than its payload.
  Expected.resize(Expected.size() + 28, 0);
  Expected.push_back(1);
  Expected.push_back(0);
  EXPECT_EQ(Plain, Expected);
}

TEST(PackageMaker, RefusesWhatNoPackageCanHold)
{
  // One byte more than the version field holds. The next two lines try a kind outside 0 and 1, and
  // a tag of three bytes where the footer has four.
  EXPECT_THROW(MakePlainPackage({{}, 0, 0, std::string(31, 'v'), ""}), std::invalid_argument);
  EXPECT_THROW(MakePlainPackage({{}, 2, 0, "v", ""}), std::invalid_argument);
  EXPECT_THROW(MakePlainPackage({{}, 0, 0, "v", "APP"}), std::invalid_argument);
}

struct TCommandRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string ReadText(const TTempFolder& Folder, const std::string& Name)
{
  const std::vector<std::uint8_t> Bytes = Folder.Read(Name);
  return {Bytes.begin(), Bytes.end()};
}

// Runs zarno-fwu-make with Arguments in Folder.
TCommandRun RunMake(const TTempFolder& Folder, const std::vector<std::string>& Arguments)
{
  TChildProcess Make(ZARNO_FWU_MAKE, Arguments, Utf8Path(Folder.Path()));
  // A run that yields no exit status within the minute is reported as -1, which matches none of
  // the statuses expected below (0, 1 and 2).
  const std::optional<int> Status = Make.Wait(std::chrono::minutes(1));
  return {Status.value_or(-1), Make.Output(), Make.ErrorOutput()};
}

class PackageTools : public testing::Test {
protected:
  // Payload is declared below but already filled here, since member initialisers run before the
  // constructor's body.
  PackageTools() { Folder.Write("image.bin", Payload); }

  TTempFolder Folder;
  const TBytes Payload = PseudoRandomBytes(5000, 3);
};

TEST_F(PackageTools, MakeThenLoad)
{
  const TCommandRun Make = RunMake(Folder, {"image.bin", "1", "1", "KRZ-C 7", "image.fwu"});
  EXPECT_EQ(Make.Status, 0) << Make.Err;
  // 5000 bytes of payload and 40 of checksum, tag, version, kind and variant.
  EXPECT_EQ(Make.Out, "image.fwu: 5040 bytes, payload 5000 bytes\n");
  EXPECT_EQ(Folder.Read("image.fwu").size(), 5040u);

  TMemoryStream BinFile;
  const TPackageInfo Info =
      LoadPackage(Folder.File("image.fwu"), BinFile, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
  EXPECT_STREQ(Info.Type->TypeText, "KRZ Cop");
  EXPECT_EQ(Info.VersionText, "KRZ-C 7");
  // Compares the payload's 5000 bytes only; the length of Payload sets the range, not that of the
  // stream.
  EXPECT_TRUE(std::equal(Payload.begin(), Payload.end(), BinFile.Data()));
}

// A command-line tool: help and version on standard output, a usage error in
// one line, the system's reason for a file it cannot read, and no file
// overwritten unless told.
struct TMakeCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* Name;
  std::vector<std::string> Arguments;
  int Status;
  std::string Out;  // a part of standard output
  std::string Err;  // all of standard error
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class PackageMakeCommandLine : public PackageTools, public testing::WithParamInterface<TMakeCase> {};

TEST_P(PackageMakeCommandLine, BehavesAsACommandLineTool)
{
  Folder.Write("taken.fwu", {'k', 'e', 'p', 't'});
  Folder.Write("empty.bin", {});
  const TCommandRun Make = RunMake(Folder, GetParam().Arguments);
  EXPECT_EQ(Make.Status, GetParam().Status);
  EXPECT_THAT(Make.Out, testing::HasSubstr(GetParam().Out));
  EXPECT_EQ(Make.Err, GetParam().Err);
  // Looks at the first argument only, so a case that replaces taken.fwu must put --force in front.
  if (GetParam().Arguments.front() != "--force") {
    EXPECT_EQ(ReadText(Folder, "taken.fwu"), "kept");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PackageMakeCommandLine,
    testing::Values(
        TMakeCase{"Help", {"--help"}, 0, "Usage: zarno-fwu-make [OPTIONS] PAYLOAD KIND VARIANT VERSION OUTPUT", ""},
        TMakeCase{"ShortHelp", {"-h"}, 0, "--force", ""},
        TMakeCase{"Version", {"--version"}, 0, std::string("zarno-fwu-make (Zarno FW Updater v") + ZarnoVersion::Version + ")\n", ""},
        TMakeCase{"MissingArgument", {"image.bin", "0", "0", "v1"}, 2, "",
                  "zarno-fwu-make: OUTPUT is required (see zarno-fwu-make --help)\n"},
        TMakeCase{"UnknownOption", {"--fast", "image.bin", "0", "0", "v1", "out.fwu"}, 2, "",
                  "zarno-fwu-make: unknown option --fast (see zarno-fwu-make --help)\n"},
        TMakeCase{"KindOutOfRange", {"image.bin", "2", "0", "v1", "out.fwu"}, 2, "",
                  "zarno-fwu-make: KIND: 2 not in {0,1} (see zarno-fwu-make --help)\n"},
        TMakeCase{"VersionTooLong", {"image.bin", "0", "0", std::string(31, 'v'), "out.fwu"}, 2, "",
                  "zarno-fwu-make: VERSION: it has more than 30 bytes (see zarno-fwu-make --help)\n"},
        TMakeCase{"MissingPayload", {"none.bin", "0", "0", "v1", "out.fwu"}, 1, "",
                  "zarno-fwu-make: cannot read the payload \"none.bin\": No such file or directory\n"},
        TMakeCase{"OutputExists", {"image.bin", "0", "0", "v1", "taken.fwu"}, 1, "",
                  "zarno-fwu-make: \"taken.fwu\" exists already: give --force to replace it\n"},
        TMakeCase{"OutputReplacedWithForce", {"--force", "image.bin", "0", "0", "v1", "taken.fwu"}, 0,
                  "taken.fwu: 5040 bytes, payload 5000 bytes\n", ""},
        TMakeCase{"EmptyPayload", {"empty.bin", "0", "0", "v1", "out.fwu"}, 0, "out.fwu: 40 bytes, payload 0 bytes\n",
                  "zarno-fwu-make: warning: the payload \"empty.bin\" is empty: the package holds no firmware, "
                  "only its checksum and footer tag\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
