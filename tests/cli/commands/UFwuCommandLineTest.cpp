// zarno-fwu's command line as a command-line tool: help and version on
// standard output, usage errors in one line on standard error, the hosts
// file, and the package inspector.
#include "cli/commands/UFwuCommandLine.h"
#include "cli/device/UHostList.h"
#include "program/UUsageError.h"
#include "package/UPackageWriter.h"
#include "tests/cli/support/UDeviceRack.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/UNameTable.h"
#include "tests/support/USystemText.h"
#include "tests/support/UTempFolder.h"
#include "upload/UFtpClient.h"

#include <ZarnoBuildSettings.h>
#include <ZarnoVersion.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using testing::HasSubstr;
using testing::Not;

// A row of the table: the arguments after the program's name, then the status and the texts they
// must lead to. gtest takes Name into the test's name, so two rows with one Name, or a Name with a
// blank or a hyphen, are refused.
struct TUsageCase {
  const char* Name;
  std::vector<std::string> Arguments;
  int Status;
  // Searched for anywhere in the output, so help text around it may change without breaking the
  // row.
  std::string Out;  // a part of standard output
  // Compared to the last character, line break included; a second line on standard error fails the
  // row.
  std::string Err;  // all of standard error
};

class FwuUsage : public testing::TestWithParam<TUsageCase> {};

// Runs the same checks for successes and usage errors. The difference lies in the status: with 2,
// nothing may reach standard output, which the search for a part cannot prove, since an empty part
// is found in any text.
TEST_P(FwuUsage, PrintsWhereAToolPrintsAndEndsAsOneEnds)
{
  TNameTable Names(TNameTable::TKnown{{"rack-1", {{10, 0, 0, 1}}}});
  const TFwuRun Run = RunFwuForTest(GetParam().Arguments, nullptr, std::nullopt, Names.LookUp());
  EXPECT_EQ(Run.Status, GetParam().Status);
  EXPECT_THAT(Run.Out, HasSubstr(GetParam().Out));
  EXPECT_EQ(Run.Err, GetParam().Err);
  if (Run.Status == 2) {
    EXPECT_EQ(Run.Out, "");
  }
}

// Appended to each expected usage error, with the line break that ends it. Being a std::string, it
// also turns the literal before the + into one; two plain literals would not compile there.
const std::string SeeHelp = " (see zarno-fwu --help)\n";

INSTANTIATE_TEST_SUITE_P(
    CommandLine, FwuUsage,
    testing::Values(
        TUsageCase{"Help", {"--help"}, 0, "Usage: zarno-fwu [OPTIONS] [SUBCOMMAND]", ""},
        TUsageCase{"ShortHelp", {"-h"}, 0, "Exit status: 0 every device done", ""},
        TUsageCase{"HelpOfACommand", {"send", "--help"}, 0, "Usage: zarno-fwu send [OPTIONS] [PACKAGE] [HOST...]", ""},
        TUsageCase{"Version", {"--version"}, 0, std::string("zarno-fwu (Zarno FW Updater v") + ZarnoVersion::Version + ")\n", ""},
        TUsageCase{"UnknownOption", {"send", "p.fwu", "--frobnicate", "10.0.0.1"}, 2, "",
                   "zarno-fwu: unknown option --frobnicate" + SeeHelp},
        TUsageCase{"UnknownCommand", {"upload", "10.0.0.1"}, 2, "",
                   "zarno-fwu: unexpected argument upload" + SeeHelp},
        TUsageCase{"NoCommand", {}, 2, "", "zarno-fwu: name a command: versions, send, inspect or scan" + SeeHelp},
        TUsageCase{"NoPackage", {"send"}, 2, "", "zarno-fwu: PACKAGE is required" + SeeHelp},
        TUsageCase{"NoDevice", {"versions"}, 2, "",
                   "zarno-fwu: no device given: name its address, or a hosts file with --hosts FILE" + SeeHelp},
        TUsageCase{"SendTakesTheVersionPortOnlyToVerify", {"send", "p.fwu", "--udp-port", "7000", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --udp-port requires --verify, --skip-current or --dry-run" + SeeHelp},
        TUsageCase{"SkipCurrentWithoutAnExpectedVersion", {"send", "p.fwu", "--skip-current", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --skip-current requires --expect-main or --expect-cop: the versions a current "
                   "device reports" + SeeHelp},
        TUsageCase{"AWaveOfNoDevice", {"send", "p.fwu", "--waves", "0", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --waves takes sizes such as 1,10%,50% (counts from 1, percentages from 1% to 100%), "
                   "not \"0\"" + SeeHelp},
        TUsageCase{"AWaveBeyondEveryDevice", {"send", "p.fwu", "--waves", "1,150%", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --waves takes sizes such as 1,10%,50% (counts from 1, percentages from 1% to 100%), "
                   "not \"1,150%\"" + SeeHelp},
        TUsageCase{"AnEmptyWave", {"send", "p.fwu", "--waves", "1,,2", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --waves takes sizes such as 1,10%,50% (counts from 1, percentages from 1% to 100%), "
                   "not \"1,,2\"" + SeeHelp},
        TUsageCase{"ANegativeMostFailed", {"send", "p.fwu", "--waves", "1", "--max-failed", "-1", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --max-failed takes a count from 0 or a percentage from 0% to 100% of a wave's "
                   "devices, not \"-1\"" + SeeHelp},
        TUsageCase{"MostFailedBeyondAWave", {"send", "p.fwu", "--waves", "1", "--max-failed", "101%", "10.0.0.1"}, 2,
                   "", "zarno-fwu: --max-failed takes a count from 0 or a percentage from 0% to 100% of a wave's "
                   "devices, not \"101%\"" + SeeHelp},
        TUsageCase{"MostFailedWithoutWaves", {"send", "p.fwu", "--max-failed", "1", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --max-failed requires --waves" + SeeHelp},
        TUsageCase{"ExpectedVersionWithoutVerify", {"send", "p.fwu", "--expect-main", "2.2.0", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --expect-main requires --verify or --skip-current" + SeeHelp},
        TUsageCase{"VerifyTimeoutWithoutVerify", {"send", "p.fwu", "--verify-timeout", "10", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --verify-timeout requires --verify" + SeeHelp},
        TUsageCase{"ExpectedMainOfTwoNumbers", {"send", "p.fwu", "--verify", "--expect-main", "2.2", "10.0.0.1"}, 2,
                   "", "zarno-fwu: --expect-main takes a version of the form 2.2.0 (each number 0 to 255), not \"2.2\"" + SeeHelp},
        TUsageCase{"ExpectedMainBeyond255", {"send", "p.fwu", "--verify", "--expect-main", "2.256.0", "10.0.0.1"}, 2,
                   "", "zarno-fwu: --expect-main takes a version of the form 2.2.0 (each number 0 to 255), not \"2.256.0\"" + SeeHelp},
        TUsageCase{"ExpectedMainWithASign", {"send", "p.fwu", "--verify", "--expect-main", "2.+2.0", "10.0.0.1"}, 2,
                   "", "zarno-fwu: --expect-main takes a version of the form 2.2.0 (each number 0 to 255), not \"2.+2.0\"" + SeeHelp},
        TUsageCase{"ExpectedCopOutOfRange", {"send", "p.fwu", "--verify", "--expect-cop", "0", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --expect-cop: Value 0 not in range 1 to 255" + SeeHelp},
        TUsageCase{"VerifyTimeoutOutOfRange", {"send", "p.fwu", "--verify", "--verify-timeout", "0", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --verify-timeout: Value 0 not in range 1 to 3600" + SeeHelp},
        TUsageCase{"VerifyIntervalOutOfRange", {"send", "p.fwu", "--verify", "--verify-interval-ms", "60001", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --verify-interval-ms: Value 60001 not in range 1 to 60000" + SeeHelp},
        TUsageCase{"VersionsTakesNoTimeOut", {"versions", "--reply-timeout-ms", "1000", "10.0.0.1"}, 2, "",
                   "zarno-fwu: unknown option --reply-timeout-ms" + SeeHelp},
        TUsageCase{"TimeOutOutOfRange", {"send", "p.fwu", "--data-timeout-ms", "0", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --data-timeout-ms: Value 0 not in range 1 to 3600000" + SeeHelp},
        TUsageCase{"RetriesOutOfRange", {"send", "p.fwu", "--retries", "-1", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --retries: Value -1 not in range 0 to 100" + SeeHelp},
        TUsageCase{"RetryPauseNoNumber", {"send", "p.fwu", "--retry-pause", "soon", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --retry-pause takes seconds from 0 to 3600, such as 2 or 0.25, not \"soon\"" + SeeHelp},
        TUsageCase{"RetryPauseOutOfRange", {"send", "p.fwu", "--retry-pause", "-0.5", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --retry-pause takes seconds from 0 to 3600, such as 2 or 0.25, not \"-0.5\"" + SeeHelp},
        TUsageCase{"VersionsTakeNoRetries", {"versions", "--retries", "1", "10.0.0.1"}, 2, "",
                   "zarno-fwu: unknown option --retries" + SeeHelp},
        TUsageCase{"OnlyFailedBesideAHostsFile", {"send", "--only-failed", "r.json", "--hosts", "h.txt"}, 2, "",
                   "zarno-fwu: --hosts excludes --only-failed" + SeeHelp},
        TUsageCase{"JobsOutOfRange", {"versions", "--jobs", "0", "10.0.0.1"}, 2, "",
                   "zarno-fwu: --jobs: Value 0 not in range 1 to 256" + SeeHelp},
        TUsageCase{"AddressWithAnEmptyNumber", {"versions", "10.0..1"}, 2, "",
                   "zarno-fwu: \"10.0..1\" is not a device address: a box is empty; each box takes a number from 0 "
                   "to 255." + SeeHelp},
        // Other tools read "010" as octal 8: it is not taken for 10 either.
        TUsageCase{"AddressWithALeadingZero", {"versions", "10.0.0.10", "10.0.0.010"}, 2, "",
                   "zarno-fwu: \"10.0.0.010\" is not a device address: the group \"010\" has a leading zero, which "
                   "other tools read as octal; write the number without it." + SeeHelp},
        TUsageCase{"OneTextTwice", {"versions", "10.0.0.10", "10.0.0.10"}, 2, "",
                   "zarno-fwu: the device 10.0.0.10 is named twice (the command line): each device is updated "
                   "once" + SeeHelp},
        // A system's look-up reads "0x7f.0.0.111" as 127.0.0.111: the same device twice at once.
        TUsageCase{"AddressInHexadecimal", {"send", "p.fwu", "127.0.0.111", "0x7f.0.0.111"}, 2, "",
                   "zarno-fwu: \"0x7f.0.0.111\" is not a device address: each box takes a number from 0 to 255." +
                       SeeHelp},
        TUsageCase{"ShortAddress", {"send", "p.fwu", "127.0.0.111", "127.111"}, 2, "",
                   "zarno-fwu: \"127.111\" is not a device address: it takes four numbers from 0 to 255, joined by "
                   "dots." + SeeHelp},
        TUsageCase{"AddressAsOneNumber", {"versions", "2130706543"}, 2, "",
                   "zarno-fwu: \"2130706543\" is not a device address: each box takes a number from 0 to 255." +
                       SeeHelp},
        // The rules of form of a hosts file's line hold on the command line too.
        TUsageCase{"PortOnTheCommandLine", {"versions", "127.0.0.111:21"}, 2, "",
                   "zarno-fwu: \"127.0.0.111:21\" is not a device address: it holds a port (\":21\"); every device "
                   "is reached on the ports of --ftp-port and --udp-port" + SeeHelp},
        // A name and the address it stands for: the same device.
        TUsageCase{"NameAndItsAddress", {"send", "p.fwu", "rack-1", "10.0.0.1"}, 2, "",
                   "zarno-fwu: the device 10.0.0.1 is named twice, as rack-1 and as 10.0.0.1 (the command "
                   "line): each device is updated once" + SeeHelp}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Each command lists the options it takes and no other: the version port is
// versions' and send's (for --verify), the FTP port and the time-outs send's. The time-outs show
// the FTP client's own defaults, in the unit they are given in.
TEST(FwuHelp, EachCommandListsTheOptionsItTakesWithTheirDefaults)
{
  // A client that nobody has configured must start with the default constants. The help checks
  // further down use written-out numbers, such as 180000, so a changed default that the help shows
  // has to be changed there by hand as well.
  const TFtpClient Client;
  EXPECT_EQ(Client.ReadTimeout(), TFtpClient::DefaultReadTimeout);
  EXPECT_EQ(Client.ReplyTimeout(), TFtpClient::DefaultReplyTimeout);
  EXPECT_EQ(Client.DataConnectTimeout(), TFtpClient::DefaultDataConnectTimeout);
  EXPECT_EQ(Client.TransferTimeout(), TFtpClient::DefaultTransferTimeout);

  const TFwuRun Send = RunFwuForTest({"send", "--help"});
  EXPECT_THAT(Send.Out, HasSubstr("Time-outs, in milliseconds"));
  // Each text holds the option, the name of its value and its default together, so a lost default
  // fails as surely as a lost option.
  for (const char* Shown : {"--ftp-port PORT=21", "--reply-timeout-ms MS=180000", "--data-timeout-ms MS=10000",
                            "--transfer-timeout-ms MS=180000"})
    EXPECT_THAT(Send.Out, HasSubstr(Shown));
  // The version port belongs to send too, because send asks devices for their version when it
  // verifies. The usage table above holds the other half of this rule: --udp-port without
  // --verify, --skip-current or --dry-run is refused.
  for (const char* Shown : {"--udp-port PORT=7000", "--verify", "--verify-timeout SECONDS=120",
                            "--verify-interval-ms MS=1000", "--expect-main A.B.C", "--expect-cop N"})
    EXPECT_THAT(Send.Out, HasSubstr(Shown));
  // The value names carry the two forms that are accepted: --max-failed takes a count N or a
  // percentage P%.
  for (const char* Shown : {"--skip-current", "--dry-run", "--waves LIST", "--max-failed N|P%"})
    EXPECT_THAT(Send.Out, HasSubstr(Shown));

  const TFwuRun Versions = RunFwuForTest({"versions", "--help"});
  EXPECT_THAT(Versions.Out, HasSubstr("--udp-port PORT=7000"));
  EXPECT_THAT(Versions.Out, Not(HasSubstr("--ftp-port")));
  // The bare word covers the time-out options of send in one check, from --reply-timeout-ms to
  // --verify-timeout, and would also catch a new one with that word in its name.
  EXPECT_THAT(Versions.Out, Not(HasSubstr("timeout")));
}

// Nothing creates none.fwu, so opening it must fail. The run ends with 2 like a usage error, but
// the line gives the path and the system's reason and no hint at --help, since the command line
// itself was well formed. NoSuchFileText supplies the reason, so the test does not fix its
// wording.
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
  // The text mixes both kinds of line end, a leading tab, a comment after a host, a line of
  // blanks, a commented-out address and a last line without a line break. The stream is a
  // temporary, so the file is written and closed when this statement ends; a named stream could
  // still hold the text in its buffer when the file is read.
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

// Goes through three faults: two hosts on one line, a number beyond 255, and one device given in
// two places. ThrowsMessage checks both the exception type and the complete message, so the path
// and line number are part of what is tested.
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
  // These entries are built by hand, without a file: an empty origin stands for the command line.
  // When the two origins differ, the message names both, in the order of the entries.
  EXPECT_THAT([&] { CheckHosts({{"10.0.0.1", ""}, {"10.0.0.1", Path + " line 1"}}); },
              testing::ThrowsMessage<EUsage>("the device 10.0.0.1 is named twice (the command line and " + Path +
                                             " line 1): each device is updated once"));
}

// Every name is looked up once, before anything is sent; two entries that
// come to one address are one device named twice.
struct TSameDeviceCase {
  // Used twice: as the end of the gtest name and as the text that PrintTo gives for the whole
  // case.
  const char* Name;
  // Pairs of host and origin. Their order matters, because the message names the earlier entry
  // first and the look-ups are expected in the same order.
  std::vector<THostEntry> Entries;
  std::string Error;                       // empty: accepted
  std::vector<std::string> Addresses;      // when accepted: each entry's, or "" when not found
  std::vector<std::string> Asked;          // the names looked up, in order
};

// gtest finds this by the type of its argument, so it must stay in the namespace of
// TSameDeviceCase. Without it gtest would print the case as raw bytes.
void PrintTo(const TSameDeviceCase& C, std::ostream* Os) { *Os << C.Name; }

class FwuSameDevice : public testing::TestWithParam<TSameDeviceCase> {};

// One body serves accepted and refused cases. If CheckHosts returns although an error was
// expected, the check of C.Error fails; if it throws for a case that should pass, the message is
// compared with an empty text and fails too. An exception of another type is not caught here, and
// gtest reports it as a failure.
TEST_P(FwuSameDevice, IsNamedOnceByTextOrByAddress)
{
  TNameTable Names(TNameTable::TKnown{{"rack-1", {{10, 0, 0, 1}}},
                                      {"Rack-1", {{10, 0, 0, 1}}},
                                      {"spare", {{10, 0, 0, 1}}},
                                      {"rack-7", {{10, 0, 0, 71}, {10, 0, 0, 72}}}});
  const TSameDeviceCase& C = GetParam();
  try {
    const std::vector<TNamedDevice> Devices = CheckHosts(C.Entries, Names.LookUp());
    EXPECT_EQ(C.Error, "") << "accepted";
    std::vector<std::string> Addresses;
    for (const TNamedDevice& Device : Devices) {
      Addresses.push_back(Device.Address ? AddressText(*Device.Address) : "");
      // Address and error must agree: a device with an address carries a clear error code, one
      // without carries host_not_found. This way a failed look-up stays with its device instead of
      // ending the whole check.
      EXPECT_EQ(Device.LookUpError, Device.Address ? std::error_code() : asio::error::host_not_found);
    }
    EXPECT_EQ(Addresses, C.Addresses);
  } catch (const EUsage& Error) {
    EXPECT_EQ(Error.what(), C.Error);
  }
  // Stands after the try block so that it also holds for refused cases. A refusal must not hide
  // needless look-ups: with 0x0a.0.0.2 as the second entry, the list has to be empty although
  // rack-1 comes first.
  EXPECT_EQ(Names.Asked(), C.Asked);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, FwuSameDevice,
    testing::Values(
        TSameDeviceCase{"NameAndItsAddress", {{"rack-1", ""}, {"10.0.0.1", ""}},
                        "the device 10.0.0.1 is named twice, as rack-1 and as 10.0.0.1 (the command line): each "
                        "device is updated once", {}, {"rack-1"}},
        TSameDeviceCase{"TwoNamesOfOneAddress", {{"rack-1", ""}, {"spare", "rack.txt line 3"}},
                        "the device 10.0.0.1 is named twice, as rack-1 and as spare (the command line and rack.txt "
                        "line 3): each device is updated once", {}, {"rack-1", "spare"}},
        TSameDeviceCase{"ANameInTwoCasesIsLookedUpOnce", {{"Rack-1", ""}, {"rack-1", ""}},
                        "the device rack-1 is named twice, as Rack-1 and as rack-1 (the command line): each device is "
                        "updated once", {}, {"Rack-1"}},
        TSameDeviceCase{"AnUnknownNameTwice", {{"ghost", "rack.txt line 1"}, {"ghost", "rack.txt line 2"}},
                        "the device ghost is named twice (rack.txt line 1 and rack.txt line 2): each device is "
                        "updated once", {}, {"ghost"}},
        // A name is its first address alone: its second is another device.
        TSameDeviceCase{"TheSecondAddressOfANameIsAnotherDevice", {{"rack-7", ""}, {"10.0.0.72", ""}}, "",
                        {"10.0.0.71", "10.0.0.72"}, {"rack-7"}},
        // Not found: that device fails on its own when its turn comes.
        TSameDeviceCase{"AnUnknownNameIsNoMisuse", {{"ghost", ""}, {"rack-1", ""}}, "", {"", "10.0.0.1"},
                        {"ghost", "rack-1"}},
        // Every text is read before any name is looked up.
        TSameDeviceCase{"ARefusedAddressBeforeAnyLookUp", {{"rack-1", ""}, {"0x0a.0.0.2", "rack.txt line 2"}},
                        "rack.txt line 2: \"0x0a.0.0.2\" is not a device address: each box takes a number from 0 "
                        "to 255.", {}, {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TInspectCase {
  const char* Name;
  // Called inside the test body, so making a package is part of the test that needs it, and a
  // failure there is reported under that case.
  std::function<std::vector<std::uint8_t>()> Package;
  int Status;
  // Lines as the inspector prints them, with their column blanks. The test adds a line break to
  // each, so "Payload size:  1000 bytes" must end its line.
  std::vector<std::string> Shown;
  // Plain parts of text that may appear nowhere in the output; a label such as "Version text" is
  // enough to rule out its line with any value.
  std::vector<std::string> NotShown;
};

// Packs the content with the key and IV the build settings provide. The rows that expect
// "Checksum:      ok" rely on the inspector using the same two values; a row that wants a damaged
// package changes the bytes afterwards.
std::vector<std::uint8_t> Made(TPackageContent Content)
{
  return MakePackage(Content, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
}

// Shares its name with the plain test FwuInspect above. That works because the instantiation's
// prefix makes this suite Packages/FwuInspect; gtest does not allow TEST and TEST_P to mix in one
// suite.
class FwuInspect : public testing::TestWithParam<TInspectCase> {};

TEST_P(FwuInspect, ShowsWhatThePackageHoldsAndNothingItDoesNot)
{
  TTempFolder Folder;
  WriteBytes(Folder / "p.fwu", GetParam().Package());
  const TFwuRun Run = RunFwuForTest({"inspect", (Folder / "p.fwu").string()});
  EXPECT_EQ(Run.Status, GetParam().Status);
  // Holds for refused packages too: the inspector could read the file, so its verdict is the
  // result and belongs on standard output. Only the status of 2 tells a script that the package
  // would not load.
  EXPECT_EQ(Run.Err, "");
  for (const std::string& Line : GetParam().Shown)
    EXPECT_THAT(Run.Out, HasSubstr(Line + "\n"));
  for (const std::string& Text : GetParam().NotShown)
    EXPECT_THAT(Run.Out, Not(HasSubstr(Text)));
}

// The rows follow how far a package gets. With 35 bytes not even the checksum is shown; with a
// wrong checksum nothing from the trailer is; with the invalid kind 2 the kind is shown but not
// the version text. NoFirmware has a good checksum and a valid kind, yet is refused for its empty
// payload, so no stored name appears. In the row that loads, the version byte E9 must come out as
// UTF-8, C3 A9.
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
                       // Starts from an intact package with a valid kind and version text, so that
                       // the damage below is the one cause for refusing it.
                       std::vector<std::uint8_t> Bytes = Made({std::vector<std::uint8_t>(1000, 7), 0, 0, "v1", ""});
                       // Flips a single bit. Assigning a fixed value could leave the byte as it
                       // was; an exclusive or with 0x10 always changes it.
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
        TInspectCase{"NoFirmware",
                     [] { return Made({{}, 0, 1, "v0", ""}); },
                     2,
                     {"Checksum:      ok", "Kind, variant: 0, 1 (KRZ Main)",
                      "Verdict:       refused: Empty binfile: the package holds no firmware."},
                     {"Stored as"}},
        TInspectCase{"TooShort", [] { return std::vector<std::uint8_t>(35, 0); }, 2,
                     {"File size:     35 bytes", "Verdict:       refused: Corrupted binfile: file too short."},
                     {"Checksum"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
