// zarno-fwu's command line as a command-line tool: help and version on
// standard output, usage errors in one line on standard error, the hosts
// file, and the package inspector.
#include "cli/UHostList.h"
#include "cli/UUsageError.h"
#include "tests/cli/UDeviceRack.h"
#include "tests/cli/UFwuRun.h"
#include "tests/cli/UTestPackage.h"
#include "tests/support/USystemText.h"
#include "tests/support/UTempFolder.h"
#include "tools/UPackageMaker.h"

#include <ZarnoBuildSettings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using testing::HasSubstr;
using testing::Not;

// One command line and what it must give. Name becomes the end of the gtest name, so it must be
// unique in the table and hold only letters, digits and underscores.
struct TUsageCase {
  const char* Name;
  std::vector<std::string> Arguments;
  int Status;
  std::string Out;  // a part of standard output
  std::string Err;  // all of standard error
};

class FwuUsage : public testing::TestWithParam<TUsageCase> {};

// Standard error is compared whole, standard output by a part. An empty part is found in any text,
// so for status 2 a separate check makes sure that standard output really stayed empty.
TEST_P(FwuUsage, PrintsWhereAToolPrintsAndEndsAsOneEnds)
{
  const TFwuRun Run = RunFwuForTest(GetParam().Arguments);
  EXPECT_EQ(Run.Status, GetParam().Status);
  EXPECT_THAT(Run.Out, HasSubstr(GetParam().Out));
  EXPECT_EQ(Run.Err, GetParam().Err);
  if (Run.Status == 2) {
    EXPECT_EQ(Run.Out, "");
  }
}

// The end shared by the usage errors below. It is a std::string because two literals cannot be
// joined with +, while a literal and a std::string can.
const std::string SeeHelp = " (see zarno-fwu --help)\n";

INSTANTIATE_TEST_SUITE_P(
    CommandLine, FwuUsage,
    testing::Values(
        TUsageCase{"Help", {"--help"}, 0, "Usage: zarno-fwu [OPTIONS] [SUBCOMMAND]", ""},
        TUsageCase{"ShortHelp", {"-h"}, 0, "Exit status: 0 every device done", ""},
        TUsageCase{"HelpOfACommand", {"send", "--help"}, 0, "Usage: zarno-fwu send [OPTIONS] PACKAGE [HOST...]", ""},
        TUsageCase{"Version", {"--version"}, 0, "zarno-fwu (Zarno FW Updater v2.00)\n", ""},
        TUsageCase{"UnknownOption", {"send", "p.fwu", "--frobnicate", "10.0.0.1"}, 2, "",
                   "zarno-fwu: unknown option --frobnicate" + SeeHelp},
        TUsageCase{"UnknownCommand", {"upload", "10.0.0.1"}, 2, "",
                   "zarno-fwu: unexpected argument upload" + SeeHelp},
        TUsageCase{"NoCommand", {}, 2, "", "zarno-fwu: name a command: versions, send or inspect" + SeeHelp},
        TUsageCase{"NoPackage", {"send"}, 2, "", "zarno-fwu: PACKAGE is required" + SeeHelp},
        TUsageCase{"NoDevice", {"versions"}, 2, "",
                   "zarno-fwu: no device given: name its address, or a hosts file with --hosts FILE" + SeeHelp},
        TUsageCase{"JobsOutOfRange", {"versions", "--jobs", "0", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --jobs: Value 0 not in range 1 to 256" + SeeHelp},
        TUsageCase{"AddressWithAnEmptyNumber", {"versions", "10.0..1"}, 2, "",
                   "zarno-fwu: \"10.0..1\" is not a device address: a box is empty; each box takes a number from 0 "
                   "to 255." + SeeHelp},
        TUsageCase{"OneDeviceTwice", {"versions", "10.0.0.10", "10.0.0.010"}, 2, "",
                   "zarno-fwu: the device 10.0.0.010 is named twice (the command line): each device is updated "
                   "once" + SeeHelp}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The file is never created in the fresh folder. The reason comes from NoSuchFileText, not from a
// literal, and the message lacks the hint at --help that usage errors carry.
TEST(FwuInspect, AMissingPackageIsNamedWithTheSystemsReason)
{
  TTempFolder Folder;
  const TFwuRun Run = RunFwuForTest({"inspect", Folder.File("none.fwu")});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(Run.Err, "zarno-fwu: Cannot open file \"" + Folder.File("none.fwu") + "\". " + NoSuchFileText() + "\n");
}

TEST(FwuHostsFile, OneHostALineWithoutBlanksAndComments)
{
  TTempFolder Folder;
  const std::string Path = (Folder / "rack.txt").string();
  std::ofstream(Path) << "# rack A, top to bottom\r\n10.0.0.1\r\n\n\t10.0.0.2   # the one with the label\n"
                         "   \n#10.0.0.3\nzarno-17.site\n10.0.0.4";
  std::vector<std::string> Hosts, Origins;
  for (const THostEntry& Entry : ReadHostsFile(Path)) {
    Hosts.push_back(Entry.Host);
    Origins.push_back(Entry.Origin);
  }
  EXPECT_EQ(Hosts, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "zarno-17.site", "10.0.0.4"}));
  EXPECT_EQ(Origins, (std::vector<std::string>{Path + " line 2", Path + " line 4", Path + " line 7", Path + " line 8"}));
}

// ThrowsMessage compares the whole message, and it needs something to call, hence the lambdas.
// Opening the stream a second time truncates the file, so the second check sees only its own two
// lines.
TEST(FwuHostsFile, ALineItCannotTakeIsNamed)
{
  TTempFolder Folder;
  const std::string Path = (Folder / "rack.txt").string();
  std::ofstream(Path) << "10.0.0.1 10.0.0.2\n";
  EXPECT_THAT([&] { ReadHostsFile(Path); },
              testing::ThrowsMessage<EUsage>(Path + " line 1: one host a line, not \"10.0.0.1 10.0.0.2\""));
  std::ofstream(Path) << "10.0.0.1\n10.0.0.256\n";
  EXPECT_THAT([&] { CheckHosts(ReadHostsFile(Path)); },
              testing::ThrowsMessage<EUsage>(Path + " line 2: \"10.0.0.256\" is not a device address: each box "
                                                    "takes a number from 0 to 255."));
  // An entry with an empty origin is reported as coming from the command line.
  EXPECT_THAT([&] { CheckHosts({{"10.0.0.1", ""}, {"10.0.0.1", Path + " line 1"}}); },
              testing::ThrowsMessage<EUsage>("the device 10.0.0.1 is named twice (the command line and " + Path +
                                             " line 1): each device is updated once"));
}

struct TInspectCase {
  const char* Name;
  // A function, so that the bytes are made when the test runs and not when the table is built.
  std::function<std::vector<std::uint8_t>()> Package;
  int Status;
  // Each text must stand at the end of an output line, because the test adds a line break before
  // it searches. The texts of NotShown are searched as they are, so "Checksum" rules out that line
  // whatever its result.
  std::vector<std::string> Shown;
  std::vector<std::string> NotShown;
};

// Uses the key and IV of the build settings; the cases that expect an intact checksum need the
// inspector to read with the same pair.
std::vector<std::uint8_t> Made(TPackageContent Content)
{
  return MakePackage(Content, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
}

// The instantiation below puts Packages/ before the suite name, which keeps it apart from the
// plain FwuInspect test above, as gtest allows one fixture class for each suite.
class FwuInspect : public testing::TestWithParam<TInspectCase> {};

TEST_P(FwuInspect, ShowsWhatThePackageHoldsAndNothingItDoesNot)
{
  TTempFolder Folder;
  WriteBytes(Folder / "p.fwu", GetParam().Package());
  const TFwuRun Run = RunFwuForTest({"inspect", (Folder / "p.fwu").string()});
  EXPECT_EQ(Run.Status, GetParam().Status);
  // A refused package is a result, not a usage error: the verdict goes to standard output even
  // when the status is 2.
  EXPECT_EQ(Run.Err, "");
  for (const std::string& Line : GetParam().Shown)
    EXPECT_THAT(Run.Out, HasSubstr(Line + "\n"));
  for (const std::string& Text : GetParam().NotShown)
    EXPECT_THAT(Run.Out, Not(HasSubstr(Text)));
}

// The first case has a payload of 1000 bytes, a body of 1008 and a file of 1040, and its version
// byte E9 (é in Latin-1) is shown as the UTF-8 pair C3 A9. The vectors need round brackets: (35,
// 0) is 35 zero bytes, while {35, 0} would be two bytes.
INSTANTIATE_TEST_SUITE_P(
    Packages, FwuInspect,
    testing::Values(
        TInspectCase{"Loads",
                     [] { return Made({std::vector<std::uint8_t>(1000, 7), 1, 1, "KRZ-C 7\xE9", ""}); },
                     0,
                     {"File size:     1040 bytes", "Checksum:      ok", "Footer tag:    \"CCOP\"",
                      "Kind, variant: 1, 1 (KRZ Cop)", "Version text:  \"KRZ-C 7\xC3\xA9\"",
                      "Body size:     1008 bytes", "Payload size:  1000 bytes", "Stored as:     imageBlack.cop",
                      "Verdict:       loads as KRZ Cop"},
                     {}},
        // Decrypted with the wrong key, the trailer is noise: none of it is shown.
        TInspectCase{"OtherKey",
                     [] {
                       std::vector<std::uint8_t> Bytes = Made({std::vector<std::uint8_t>(1000, 7), 0, 0, "v1", ""});
                       // The exclusive or flips one bit, so the byte changes whatever its value
                       // was, and the checksum no longer fits.
                       Bytes[3] ^= 0x10;
                       return Bytes;
                     },
                     2,
                     {"Checksum:      mismatch", "Verdict:       refused: Corrupted binfile: CRC mismatch."},
                     {"Version text", "Footer tag", "Kind, variant", "Stored as"}},
        TInspectCase{"InvalidType",
                     [] { return Made({std::vector<std::uint8_t>(100, 1), 2, 0, "v9", "AAPP"}); },
                     2,
                     {"Checksum:      ok", "Kind, variant: 2, 0 (invalid type)",
                      "Verdict:       refused: Corrupted binfile: invalid FW type."},
                     {"Version text", "v9"}},
        TInspectCase{"TooShort", [] { return std::vector<std::uint8_t>(35, 0); }, 2,
                     {"File size:     35 bytes", "Verdict:       refused: Corrupted binfile: file too short."},
                     {"Checksum"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
