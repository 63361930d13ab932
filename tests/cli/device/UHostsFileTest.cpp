// The hosts file: read as a package is (a regular file of a sane size, never
// waited for), a byte order mark skipped, and each line that holds what no
// host holds refused with its file, its line and what is wrong.
#include "cli/device/UHostList.h"
#include "crypto/USha256.h"
#include "program/UUsageError.h"
#include "simulator/UDeviceFtpServer.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/USystemText.h"
#include "tests/support/UTempFolder.h"

#include <ZarnoVersion.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace std::chrono_literals;

// Puts Text into "rack.txt" in Folder and returns what ReadHostsFile takes as its path. The name
// is fixed, so a second call with the same folder reuses the same path: finish reading the first
// file before writing the next.
std::string Write(const TTempFolder& Folder, const std::string& Text)
{
  return Folder.Write("rack.txt", {Text.begin(), Text.end()});
}

// Keeps just the host of each entry, in order, so a test can compare a whole file's result with
// one list of strings.
std::vector<std::string> Hosts(const std::vector<THostEntry>& Entries)
{
  // Hides the function of the same name until the end of the body.
  std::vector<std::string> Hosts;
  for (const THostEntry& Entry : Entries)
    Hosts.push_back(Entry.Host);
  return Hosts;
}

struct TRefusedLine {
  // Becomes the last part of the test's name through the generator below, so it must be unique
  // among the cases and hold letters, digits or underscores only.
  const char* Name;
  std::string Line;
  std::string Fault;  // after "<file> line 2: "
};

class HostsFileLine : public testing::TestWithParam<TRefusedLine> {};

TEST_P(HostsFileLine, IsRefusedWithItsFileItsLineAndWhatIsWrong)
{
  TTempFolder Folder;
  // The line under test stands second, between two good ones, so the message must count lines and
  // not just say the first. The comment after it must not show up in the quoted host: for
  // "fe80::1" the fault quotes "fe80::1" alone.
  const std::string Path = Write(Folder, "10.0.0.1\n" + GetParam().Line + "  # the new one\n10.0.0.3\n");
  // The whole message is compared, not a part of it, so any change of wording in the reader has to
  // be made here too.
  EXPECT_THAT([&] { ReadHostsFile(Path); }, testing::ThrowsMessage<EUsage>(Path + " line 2: " + GetParam().Fault));
}

// These three endings are shared by the cases below. This one and the next begin with the bracket
// that closes the one opened in the case's own text, as in (":21").
const std::string Ports = "); every device is reached on the ports of --ftp-port and --udp-port";
const std::string OneALine = "); name each device on a line of its own";
const std::string NoName = ", which no host name holds (letters, digits, \"-\" and \".\")";

// Each fault quotes the host as given and then the part that is wrong. A valid UTF-8 character is
// quoted whole, as the two bytes C3 A4 are, while the stray byte FF is written out as \xff.
// LongLine is a comment from its first character and is refused all the same: the limit counts the
// whole line, not just the host in it.
INSTANTIATE_TEST_SUITE_P(
    Refused, HostsFileLine,
    testing::Values(
        TRefusedLine{"Port", "127.0.0.111:21", "\"127.0.0.111:21\" is not a device address: it holds a port (\":21\"" + Ports},
        TRefusedLine{"NamedPort", "zarno-17.site:ftp",
                     "\"zarno-17.site:ftp\" is not a device address: it holds a port (\":ftp\"" + Ports},
        TRefusedLine{"IPv6", "fe80::1", "\"fe80::1\" is not a device address: it is an IPv6 address; the devices take "
                                       "IPv4 addresses only"},
        TRefusedLine{"IPv6WithPort", "[::1]:21",
                     "\"[::1]:21\" is not a device address: it is an IPv6 address; the devices take IPv4 addresses "
                     "only"},
        TRefusedLine{"MappedIPv4", "::ffff:10.0.0.1",
                     "\"::ffff:10.0.0.1\" is not a device address: it is an IPv6 address; the devices take IPv4 "
                     "addresses only"},
        TRefusedLine{"Prefix", "127.0.0.0/30", "\"127.0.0.0/30\" is not a device address: it is a range (\"/30\"" + OneALine},
        TRefusedLine{"DashRange", "10.0.0.1-10.0.0.9",
                     "\"10.0.0.1-10.0.0.9\" is not a device address: it is a range (\"-10.0.0.9\"" + OneALine},
        TRefusedLine{"Comma", "10.0.0.1,10.0.0.2", "\"10.0.0.1,10.0.0.2\" is not a device address: it holds \",\"" + NoName},
        TRefusedLine{"Accent", "z\xC3\xA4rno", "\"z\xC3\xA4rno\" is not a device address: it holds \"\xC3\xA4\"" + NoName},
        // Control characters are written out, so the message cannot drive the terminal.
        TRefusedLine{"Escape", "rack\x1b[2J", "\"rack\\x1b[2J\" is not a device address: it holds \"\\x1b\"" + NoName},
        TRefusedLine{"NoUtf8", "rack\xFF", "\"rack\\xff\" is not a device address: it holds \"\\xff\"" + NoName},
        TRefusedLine{"TwoHosts", "10.0.0.2 10.0.0.4", "one host a line, not \"10.0.0.2 10.0.0.4\""},
        TRefusedLine{"LongLine", "#" + std::string(4096, 'x'),
                     "the line is longer than 4096 bytes, far more than a host name"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(HostsFile, TakesHostNamesAByteOrderMarkAndTheLongestLine)
{
  TTempFolder Folder;
  // 1 + 4095 = 4096 bytes, exactly the limit that LongLine above exceeds. As a comment it adds no
  // host.
  const std::string Longest = "#" + std::string(4095, 'x');
  // The mark is a literal of its own because a hex escape takes every hex digit that follows:
  // joined to the address, \xBF would swallow its "10". The first line ends in CR LF and the
  // others in LF, and neither may stay in a host.
  const std::string Path = Write(Folder, "\xEF\xBB\xBF" "10.0.0.1\r\nZarno-17.site\nlab_rack_3\n" + Longest + "\n");
  EXPECT_EQ(Hosts(ReadHostsFile(Path)), (std::vector<std::string>{"10.0.0.1", "Zarno-17.site", "lab_rack_3"}));
}

TEST(HostsFile, OneMebibyteIsTakenOneByteMoreIsRefused)
{
  TTempFolder Folder;
  // 2 + 1021 + 1 = 1024 bytes, well below the limit for one line, so only the size of the file is
  // tested.
  const std::string Line = "# " + std::string(1021, '-') + "\n";  // 1 KiB
  std::string Text = "10.0.0.1\n";
  // Starting from the 9 bytes of the first line, 1023 comment lines fit, which makes 1047561
  // bytes; one more would pass 1 MiB.
  while (Text.size() + Line.size() <= 1024 * 1024)
    Text += Line;
  // Fills the last 1015 bytes with empty lines, which add no host, so the file is 1048576 bytes to
  // the byte.
  Text += std::string(1024 * 1024 - Text.size(), '\n');
  EXPECT_EQ(Hosts(ReadHostsFile(Write(Folder, Text))), std::vector<std::string>{"10.0.0.1"});
  const std::string Path = Write(Folder, Text + "\n");
  EXPECT_THAT([&] { ReadHostsFile(Path); },
              testing::ThrowsMessage<EUsage>("cannot read the hosts file \"" + Path +
                                             "\": it is larger than 1 MiB, far more than a list of devices"));
}

TEST(HostsFile, WhatIsNoFileIsRefusedWithTheReason)
{
  TTempFolder Folder;
  const std::string None = Folder.File("none.txt");
  // Run through the whole program, to show that the reader's error becomes exit status 2 and one
  // line on standard error, with the system's own reason in it.
  const TFwuRun Run = RunFwuForTest({"versions", "--hosts", None});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(Run.Err, "zarno-fwu: cannot read the hosts file \"" + None + "\": " + NoSuchFileText() +
                         " (see zarno-fwu --help)\n");
  const std::string Self = Folder.Path().string();
  EXPECT_THAT([&] { ReadHostsFile(Self); },
              testing::ThrowsMessage<EUsage>("cannot read the hosts file \"" + Self +
                                             "\": it is a folder, not a plain file"));
}

// A group with a leading zero is refused wherever zarno-fwu reads an address
// as text (the command line, a hosts file, a report, a scan's range), never
// guessed: other tools read "0177" as octal, 127. Nothing is sent.
TEST(HostsFile, AnAddressWithALeadingZeroIsRefusedWhereverItIsGiven)
{
  TTempFolder Folder;
  const TTestPackage Package = WriteTestPackage(Folder / "p.fwu", 1000);
  TSha256 Hash;
  const std::vector<std::uint8_t> Bytes = ReadBytes(Package.Path);
  Hash.Update(Bytes.data(), Bytes.size());
  const std::string Report = Folder.File("run.json");
  // The version is this build's and the hash is that of the package's real bytes, so the address
  // is what the report gets refused for.
  const nlohmann::json Json{{"tool", {{"name", "zarno-fwu"}, {"version", ZarnoVersion::Version}}},
                            {"package", {{"file", Package.Path.string()}, {"sha256", TSha256::Hex(Hash.Final())}}},
                            {"verify", false},
                            {"devices", {{{"host", "0177.0.0.1"}, {"outcome", "failed"}}}}};
  // The temporary stream is closed at the end of this statement, so the report is complete on disk
  // before a run reads it.
  std::ofstream(Report) << Json.dump();
  const std::string Hosts = Write(Folder, "127.0.0.1\n0177.0.0.1\n");
  const std::string Why = "\"0177.0.0.1\" is not a device address: the group \"0177\" has a leading zero, which "
                          "other tools read as octal; write the number without it";
  struct TCase {
    std::vector<std::string> Arguments;
    // Only the beginning, because the program adds a hint about --help after the message.
    std::string Err;  // its beginning
  };
  for (const TCase& Case : {TCase{{"versions", "0177.0.0.1"}, "zarno-fwu: " + Why},
                            TCase{{"versions", "--hosts", Hosts}, "zarno-fwu: " + Hosts + " line 2: " + Why},
                            TCase{{"send", "--only-failed", Report, "--ftp-port", "1"}, "zarno-fwu: " + Why},
                            TCase{{"scan", "127.0.0.010-20"},
                                  "zarno-fwu: RANGE: range \"127.0.0.010-20\": the group \"010\" has a leading zero"}}) {
    // Names the command only; "versions" stands for two cases, told apart by the expected text.
    SCOPED_TRACE(Case.Arguments.front());
    const TFwuRun Run = RunFwuForTest(Case.Arguments);
    EXPECT_EQ(Run.Status, 2);
    EXPECT_THAT(Run.Err, testing::StartsWith(Case.Err));
  }
}

// Ctrl+C while the hosts file is read: nothing is loaded, nothing is sent,
// and the run ends as a cancelled one.
TEST(HostsFile, AStopWhileItIsReadSendsNothing)
{
  TTempFolder Folder;
  const TTestPackage Package = WriteTestPackage(Folder / "p.fwu", 1000);
  // Listens for real on a port the system picks, so an upload attempted in spite of the stop would
  // reach it and be seen.
  TDeviceFtpServer Device({}, 0, asio::ip::make_address_v4("127.0.0.1"));
  const std::string Path = Write(Folder, "127.0.0.1\n");
  TCancel Cancel;
  // Asked for before the run starts, so the outcome doesn't depend on timing.
  Cancel.Request();
  const TFwuRun Run = RunFwuForTest(
      {"send", Package.Path.string(), "--ftp-port", std::to_string(Device.Port()), "--hosts", Path}, &Cancel);
  EXPECT_EQ(Run.Status, 130);
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(Run.Err, "");
  // No waiting is needed: the run has already returned.
  EXPECT_FALSE(Device.WaitForConnections(1, 0ms));
}

}  // namespace
