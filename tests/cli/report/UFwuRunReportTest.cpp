// zarno-fwu's run report (--report FILE) read as a reader without the
// program reads it, its writing whole or not at all, and send --only-failed,
// which sends again to the devices of a report that did not end well.
#include "crypto/USha256.h"
#include "simulator/UDeviceFtpServer.h"
#include "tests/cli/support/UDeviceRack.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/UNotRegularFiles.h"
#include "tests/support/UOwnLoopbackAddresses.h"
#include "tests/support/UTempFolder.h"

#include <ZarnoBuildSettings.h>
#include <ZarnoVersion.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::MatchesRegex;

// The tool takes its arguments as text, so a port goes in as decimal digits: 2121 becomes "2121".
std::string Port(std::uint16_t Value) { return std::to_string(Value); }

// Binary mode keeps line ends as they were stored, so texts can be compared exactly. A file that
// cannot be opened gives an empty string, on which json::parse then throws and fails the test.
std::string ReadText(const std::filesystem::path& Path)
{
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// The stream is a temporary that ends with the statement, so the text is flushed and closed before
// the caller starts the tool on the file. Older content is cut off first.
void WriteText(const std::filesystem::path& Path, const std::string& Text)
{
  std::ofstream(Path, std::ios::binary) << Text;
}

// Hashes the bytes in one go and gives the sum as hex, the form in which a report's "sha256" is
// compared.
std::string Sha256Of(const std::vector<std::uint8_t>& Bytes)
{
  TSha256 Hash;
  Hash.Update(Bytes.data(), Bytes.size());
  return TSha256::Hex(Hash.Final());
}

using FwuRunReport = TOwnLoopbackAddresses;

// One run over three hosts, of which the middle one cannot be reached. It shows that the devices
// stand in the report in the order of the command line, and that a failure in between does not
// keep the last one from its upload.
TEST_F(FwuRunReport, HoldsTheRunThePackageAndEveryDevice)
{
  TTempFolder Folder;
  // The rack works in the folder, so it is declared after it: locals go in reverse order, and the
  // rack is gone before its folder.
  TDeviceRack Rack(2, 181, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "report.fwu", 6000);
  const std::string Unreachable = "127.0.0.189";  // nothing listens there
  const std::filesystem::path ReportFile = Folder / "run.json";

  // The unreachable host stands between the rack's two, so the report must hold Host(0) at index
  // 0, the failure at 1 and Host(1) at 2.
  const TFwuRun Run = RunFwuForTest({"send", Package.Path.string(), "--ftp-port", Port(Rack.FtpPort()), "--report",
                                     ReportFile.string(), Rack.Host(0), Unreachable, Rack.Host(1)});
  // One failed device is enough for status 1, though the other two are done.
  EXPECT_EQ(Run.Status, 1) << Run.Err;
  const std::string Text = ReadText(ReportFile);
  // Searched in the raw text before parsing, so that it covers every member at once, error texts
  // included.
  EXPECT_THAT(Text, testing::Not(HasSubstr(ZarnoBuildSettings::FtpPassword)));
  const nlohmann::json Report = nlohmann::json::parse(Text);

  EXPECT_EQ(Report["tool"], nlohmann::json({{"name", "zarno-fwu"}, {"version", ZarnoVersion::Version}}));
  EXPECT_EQ(Report["command"], "send");
  // MatchesRegex wants the whole text to match. With every part at a fixed width and in UTC,
  // comparing two such texts as strings also orders them in time, which the EXPECT_LE below relies
  // on; both may fall in the same second, so equal is allowed.
  const std::string Iso = "20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z";
  EXPECT_THAT(Report["started"].get<std::string>(), MatchesRegex(Iso));
  EXPECT_THAT(Report["ended"].get<std::string>(), MatchesRegex(Iso));
  EXPECT_LE(Report["started"].get<std::string>(), Report["ended"].get<std::string>());
  const std::vector<std::uint8_t> FileBytes = ReadBytes(Package.Path);
  // The whole object is compared, so a member too many fails as well as a missing one. "size"
  // counts the bytes of the package file, "image_size" those of the body that a device gets.
  EXPECT_EQ(Report["package"], nlohmann::json({{"file", std::filesystem::absolute(Package.Path).string()},
                                                {"sha256", Sha256Of(FileBytes)},
                                                {"type", "Zarno Main"},
                                                {"remote_name", "zarno.bin"},
                                                {"version", "2.2.0 test"},
                                                {"size", FileBytes.size()},
                                                {"image_size", Package.Body.size()}}));
  EXPECT_EQ(Report["verify"], false);

  const nlohmann::json& Devices = Report["devices"];
  ASSERT_EQ(Devices.size(), 3u);
  // Positions 0 and 2 of the report are the rack's devices 0 and 1, hence the mapping of Index to
  // a host number below.
  for (const int Index : {0, 2}) {
    const nlohmann::json& Done = Devices[static_cast<std::size_t>(Index)];
    SCOPED_TRACE(Done.dump());
    EXPECT_EQ(Done["host"], Rack.Host(Index == 0 ? 0 : 1));
    EXPECT_EQ(Done["address"], Rack.Host(Index == 0 ? 0 : 1));
    // The test does not fix which local address the connection uses, so just the 127. prefix is
    // asked for.
    EXPECT_THAT(Done["local_address"].get<std::string>(), MatchesRegex("127\\.[0-9.]+"));
    EXPECT_EQ(Done["outcome"], "done");
    EXPECT_EQ(Done["step"], "upload");  // where it ended, as in --json
    EXPECT_EQ(Done["error"], nullptr);
    EXPECT_EQ(Done["tries"], 1);
    EXPECT_EQ(Done["bytes"], Package.Body.size());
    EXPECT_TRUE(Done["seconds"].is_number());
    // A send without --verify has no versions to show, before or after; both members are expected
    // as null.
    EXPECT_EQ(Done["versions"], nullptr);
    EXPECT_EQ(Done["versions_after"], nullptr);
  }
  // No connection came about, so there is no local address, no byte was sent and the step is still
  // "connect".
  const nlohmann::json& Failed = Devices[1];
  EXPECT_EQ(Failed["host"], Unreachable);
  EXPECT_EQ(Failed["local_address"], nullptr);
  EXPECT_EQ(Failed["outcome"], "failed");
  EXPECT_EQ(Failed["step"], "connect");
  // Just the beginning is compared, which leaves room for a further reason after the address.
  EXPECT_THAT(Failed["error"].get<std::string>(), testing::StartsWith("Cannot reach the device at 127.0.0.189"));
  EXPECT_EQ(Failed["bytes"], 0);
}

// A versions run goes over the UDP port and has no package, so "package" is null while the
// device's entry carries what the rack answered: main 2.1.0 and co-processor 12.
TEST_F(FwuRunReport, VersionsWriteOneToo)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, 191, Folder.Path());
  const std::filesystem::path ReportFile = Folder / "versions.json";
  const TFwuRun Run = RunFwuForTest(
      {"versions", "--udp-port", Port(Rack.UdpPort()), "--report", ReportFile.string(), Rack.Host(0)});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  const nlohmann::json Report = nlohmann::json::parse(ReadText(ReportFile));
  EXPECT_EQ(Report["command"], "versions");
  EXPECT_EQ(Report["package"], nullptr);
  ASSERT_EQ(Report["devices"].size(), 1u);
  EXPECT_EQ(Report["devices"][0]["versions"], nlohmann::json({{"main", "2.1.0"}, {"cop", 12}}));
  EXPECT_EQ(Report["devices"][0]["outcome"], "done");
}

// The report takes the old one's name whole and never writes into it: a
// second name of the old report keeps the old text, and nothing is left
// beside the two.
TEST_F(FwuRunReport, ReplacesTheOldReportWithoutWritingIntoIt)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, 195, Folder.Path());
  // The rack was given the outer folder to work in. A folder of its own for the reports lets the
  // listing below name exactly what the report's writing left there.
  const std::filesystem::path Reports = Folder / "reports";
  std::filesystem::create_directory(Reports);
  const std::filesystem::path ReportFile = Reports / "run.json";
  // This text is no JSON, so the parse after the run succeeds just when nothing of it is left in
  // run.json.
  WriteText(ReportFile, "the old report, longer than nothing\n");
  // Not every file system has hard links. With an error code the call does not throw, and the test
  // goes on without the second name.
  std::error_code NoHardLinks;
  // Both names now share one file. Writing into run.json would change the text under
  // second-name.json too, while putting a new file under the name run.json leaves it as it was.
  std::filesystem::create_hard_link(ReportFile, Reports / "second-name.json", NoHardLinks);

  const TFwuRun Run = RunFwuForTest(
      {"versions", "--udp-port", Port(Rack.UdpPort()), "--report", ReportFile.string(), Rack.Host(0)});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_EQ(nlohmann::json::parse(ReadText(ReportFile))["command"], "versions");
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Reports))
    Names.push_back(Entry.path().filename().string());
  // A directory_iterator gives its entries in no set order, so they are sorted before the
  // comparison. A temporary file left behind would show up here as one more name.
  std::sort(Names.begin(), Names.end());
  if (NoHardLinks) {
    EXPECT_EQ(Names, std::vector<std::string>{"run.json"});
  } else {
    EXPECT_EQ(ReadText(Reports / "second-name.json"), "the old report, longer than nothing\n");
    EXPECT_EQ(Names, (std::vector<std::string>{"run.json", "second-name.json"}));
  }
}

// A report that could not be written, or would destroy what is no report,
// is refused before anything is sent: its folder is not there, its name is a
// folder, a named pipe or a device, or the package or the hosts file itself.
TEST_F(FwuRunReport, ThatCannotBeWrittenIsRefusedBeforeAnythingIsSent)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, 193, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "p.fwu", 3000);
  const std::vector<std::uint8_t> PackageBytes = ReadBytes(Package.Path);
  std::filesystem::create_directory(Folder / "a-folder");
  const std::filesystem::path HostsFile = Folder / "hosts.txt";
  WriteText(HostsFile, Rack.Host(0) + "\n");
  // Puts the other kinds of file in the folder; each brings its path and the word for its kind,
  // which the refusal must contain.
  const TNotRegularFiles NotFiles(Folder);
  struct TCase {
    std::string Report;
    std::string Says;
  };
  // The package is named twice, the second time by way of ".", so comparing the two paths as plain
  // text would not be enough to recognise it.
  std::vector<TCase> Cases = {{(Folder / "missing" / "run.json").string(), "is not there"},
                              {(Folder / "a-folder").string(), "is a folder"},
                              {Package.Path.string(), "is the package"},
                              {(Folder / "." / "p.fwu").string(), "is the package"},
                              {HostsFile.string(), "is the hosts file"}};
  for (const TNotRegularFile& File : NotFiles.Files)
    Cases.push_back({File.Path, std::string("is ") + File.Kind});
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Report);
    // Each case reads its devices from the hosts file, so in the case that names this file as the
    // report it is input and output of the same run.
    const TFwuRun Run = RunFwuForTest({"send", Package.Path.string(), "--ftp-port", Port(Rack.FtpPort()),
                                       "--report", Case.Report, "--hosts", HostsFile.string()});
    // Status 2 is for a command line that is refused; a device that failed would give 1, as in the
    // first test.
    EXPECT_EQ(Run.Status, 2) << Run.Err;
    EXPECT_THAT(Run.Err, testing::HasSubstr("--report: "));
    EXPECT_THAT(Run.Err, testing::HasSubstr(Case.Says));
    EXPECT_EQ(Rack.BytesReceived(0), 0);
  }
  // The refusals must leave no trace: the missing folder is not created, the existing one stays
  // empty, and package and hosts file keep their bytes.
  EXPECT_FALSE(std::filesystem::exists(Folder / "missing"));
  EXPECT_TRUE(std::filesystem::is_empty(Folder / "a-folder"));
  EXPECT_EQ(ReadBytes(Package.Path), PackageBytes);
  EXPECT_EQ(ReadText(HostsFile), Rack.Host(0) + "\n");
}

// The first run finds one device of three not there yet; the second, with
// --only-failed, sends to it alone once it is, with the report's package.
TEST_F(FwuRunReport, OnlyFailedSendsToTheFailedDevicesAlone)
{
  TTempFolder Folder;
  TDeviceRack Rack(2, 201, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "again.fwu", 7000);
  // Nothing listens at this address in the first run. The second run finds a server there, on the
  // same port as the rack's.
  const std::string Late = "127.0.0.209";
  const std::filesystem::path First = Folder / "first.json";
  const std::filesystem::path Second = Folder / "second.json";

  const TFwuRun Run = RunFwuForTest({"send", Package.Path.string(), "--ftp-port", Port(Rack.FtpPort()), "--report",
                                     First.string(), Rack.Host(0), Late, Rack.Host(1)});
  EXPECT_EQ(Run.Status, 1);
  // Waits up to 60 seconds for the rack's two lines, one for each upload. The same count after the
  // second run then proves that neither device was sent to again.
  ASSERT_EQ(Rack.WaitForLines(2, 60s).size(), 2u);

  TFtpServerScript Script;
  Script.Login = TFtpServerLogin{ZarnoBuildSettings::FtpUser, ZarnoBuildSettings::FtpPassword};
  // One --ftp-port holds for all devices of a run, so this server must take the rack's port; it
  // can, since it is bound to another loopback address.
  TDeviceFtpServer Device(Script, Rack.FtpPort(), asio::ip::make_address_v4(Late));
  // Neither a package nor a host is named here: both have to come from the first report.
  const TFwuRun Again = RunFwuForTest(
      {"send", "--only-failed", First.string(), "--ftp-port", Port(Rack.FtpPort()), "--report", Second.string()});
  EXPECT_EQ(Again.Status, 0) << Again.Err;
  EXPECT_THAT(Again.Out, HasSubstr("Report " + First.string() +
                                   ": 1 of 3 devices did not end well; sending to those again.\n"));
  EXPECT_THAT(Again.Out, HasSubstr("1 device: 1 done.\n"));
  EXPECT_EQ(Device.Stored(), Package.Body);
  // The rack's devices had their one upload each, of the first run.
  EXPECT_EQ(Rack.WaitForLines(2, 60s).size(), 2u);

  // The second report covers the redo alone, one device and not three. As that one is done,
  // --only-failed on this report has nothing left to send and ends with 0.
  const nlohmann::json Report = nlohmann::json::parse(ReadText(Second));
  ASSERT_EQ(Report["devices"].size(), 1u);
  EXPECT_EQ(Report["devices"][0]["host"], Late);
  EXPECT_EQ(Report["devices"][0]["outcome"], "done");

  // Nothing left to send.
  const TFwuRun Nothing = RunFwuForTest({"send", "--only-failed", Second.string()});
  EXPECT_EQ(Nothing.Status, 0);
  EXPECT_EQ(Nothing.Out, "Every device of " + Second.string() + " ended well: nothing to send.\n");
}

// Reports that --only-failed refuses, and the package it takes.
TEST(FwuOnlyFailed, RefusesWhatIsNoReportAndAPackageThatChanged)
{
  TTempFolder Folder;
  const TTestPackage Package = WriteTestPackage(Folder / "p.fwu", 3000);
  const std::string Sha = Sha256Of(ReadBytes(Package.Path));
  // Builds a short report with just one device, its sum, outcome and "verify" chosen by the case.
  // The additional pair of braces around host and outcome makes "devices" an array that holds one
  // object, not an object itself.
  const auto Report = [&](const std::string& Sha256, const std::string& Outcome, bool Verify) {
    nlohmann::json Json{{"tool", {{"name", "zarno-fwu"}, {"version", ZarnoVersion::Version}}},
                        {"package", {{"file", Package.Path.string()}, {"sha256", Sha256}}},
                        {"verify", Verify},
                        {"devices", {{{"host", "127.0.0.1"}, {"outcome", Outcome}}}}};
    return Json.dump();
  };
  // Err is matched at the beginning of the error output, Out anywhere in the normal output.
  struct TCase {
    const char* Name;
    std::string Report;  // the text of the report file; empty: no file
    std::vector<std::string> More;
    int Status;
    std::string Err;  // its beginning
    std::string Out;
  };
  const std::string File = (Folder / "r.json").string();
  const std::string SeeHelp = " (see zarno-fwu --help)\n";
  // AllDone has the same sum as PackageChanged and still ends with 0: with no device to send to, a
  // changed package does not matter. After a run that verified, "done" counts as not ended well
  // and just "verified" is enough. Naming the package lifts the check of its sum, but naming a
  // host beside the report is refused. Cases that do send use port 1, where the test runs no
  // server, so they end with status 1 and one failed device.
  const std::vector<TCase> Cases{
      {"NoFile", "", {}, 2, "zarno-fwu: --only-failed: Cannot open file \"" + File + "\".", ""},
      {"NotJson", "{\"devices\": [", {}, 2, "zarno-fwu: --only-failed: " + File + " is not valid JSON: ", ""},
      {"NoReport", "{\"devices\": []}", {}, 2,
       "zarno-fwu: --only-failed: " + File + " is no report of zarno-fwu: the report has no tool", ""},
      {"PackageChanged", Report(std::string(64, '0'), "failed", false), {}, 2,
       "zarno-fwu: " + Package.Path.string() + " is not the package of that report (its SHA-256 has changed "
       "since): name the PACKAGE to send it anyway\n", ""},
      {"AllDone", Report(std::string(64, '0'), "done", false), {}, 0, "",
       "Every device of " + File + " ended well: nothing to send.\n"},
      {"AllVerified", Report(Sha, "verified", true), {}, 0, "", "ended well: nothing to send.\n"},
      {"DoneIsNotEnoughWhenTheRunVerified", Report(Sha, "done", true), {"--ftp-port", "1"}, 1, "",
       "1 device: 1 failed.\n"},
      {"NamedPackageDespiteTheChange", Report(std::string(64, '0'), "failed", false),
       {Package.Path.string(), "--ftp-port", "1"}, 1, "", "1 device: 1 failed.\n"},
      {"DevicesBesideTheReport", Report(Sha, "failed", false), {Package.Path.string(), "127.0.0.2"}, 2,
       "zarno-fwu: HOST excludes --only-failed" + SeeHelp, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Takes away the report of the case before, so that a case without a text finds no file.
    // Removing a file that is not there is no error.
    std::filesystem::remove(File);
    if (!Case.Report.empty())
      WriteText(File, Case.Report);
    // The reply timeout of 2000 ms bounds the wait in the cases that try a device.
    std::vector<std::string> Arguments{"send", "--only-failed", File, "--reply-timeout-ms", "2000"};
    Arguments.insert(Arguments.end(), Case.More.begin(), Case.More.end());
    const TFwuRun Run = RunFwuForTest(Arguments);
    EXPECT_EQ(Run.Status, Case.Status) << Run.Err;
    EXPECT_THAT(Run.Err, testing::StartsWith(Case.Err));
    EXPECT_THAT(Run.Out, HasSubstr(Case.Out));
  }
}

// A redo proves as much as the run it redoes: the report's --verify and
// expected versions are taken, and its first line says so, unless the
// options given say otherwise. The redo's own report shows what it proved.
TEST(FwuOnlyFailed, TakesTheRunsVerifyAndExpectedVersionsUnlessTheOptionsSayOtherwise)
{
  TTempFolder Folder;
  const TTestPackage Package = WriteTestPackage(Folder / "p.fwu", 3000);
  const std::string Sha = Sha256Of(ReadBytes(Package.Path));
  const std::string File = (Folder / "r.json").string();
  const std::string Again = (Folder / "again.json").string();
  // One redo: what the old report says, the options added, and what the first line of output and
  // the new report must then show.
  struct TCase {
    const char* Name;
    bool Verify;
    nlohmann::json Expect;  // of the report; discarded: a report written before "expect"
    std::vector<std::string> More;
    std::string Says;  // after "did not end well; sending to those again"
    bool VerifyAfter;
    nlohmann::json ExpectAfter;  // null: the redo expected nothing
  };
  const nlohmann::json Expected{{"main", "2.2.0"}, {"cop", 12}};
  // Both versions null means the same as a null "expect": nothing was expected, and the redo's
  // report writes plain null for it.
  const nlohmann::json None{{"main", nullptr}, {"cop", nullptr}};
  // A discarded value serves as a mark for "leave the member out", apart from null, which is
  // written. It is asked for with is_discarded() and does not get into the report.
  const nlohmann::json Absent(nlohmann::json::value_t::discarded);
  // In MainGiven the option's 3.0.0 replaces the report's 2.2.0, while co-processor 12, for which
  // no option is given, is still taken. The first line names just what came from the report, so it
  // speaks of the co-processor alone.
  const std::vector<TCase> Cases{
      {"Taken", true, Expected, {}, ", verifying as that run did, expecting main firmware 2.2.0 and co-processor 12 "
       "as it did.\n", true, Expected},
      {"VerifyOnly", true, nullptr, {}, ", verifying as that run did.\n", true, nullptr},
      {"EachNull", true, None, {}, ", verifying as that run did.\n", true, nullptr},
      {"OlderReport", true, Absent, {}, ", verifying as that run did.\n", true, nullptr},
      {"NotVerified", false, nullptr, {}, ".\n", false, nullptr},
      {"MainGiven", true, Expected, {"--verify", "--expect-main", "3.0.0"},
       ", expecting co-processor 12 as it did.\n", true, {{"main", "3.0.0"}, {"cop", 12}}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    nlohmann::json Report{{"tool", {{"name", "zarno-fwu"}, {"version", ZarnoVersion::Version}}},
                          {"package", {{"file", Package.Path.string()}, {"sha256", Sha}}},
                          {"verify", Case.Verify},
                          {"devices", {{{"host", "127.0.0.1"}, {"outcome", "failed"}}}}};
    if (!Case.Expect.is_discarded())
      Report["expect"] = Case.Expect;
    WriteText(File, Report.dump());
    std::vector<std::string> Arguments{"send", "--only-failed", File, "--ftp-port", "1", "--report", Again};
    Arguments.insert(Arguments.end(), Case.More.begin(), Case.More.end());
    const TFwuRun Run = RunFwuForTest(Arguments);
    // Nothing answers on port 1, so each redo fails with status 1. Its report is written all the
    // same, and holds what the redo was asked to prove, whatever its outcome.
    EXPECT_EQ(Run.Status, 1) << Run.Err;
    // Says ends with the full stop and line break, so a clause too many fails as well: NotVerified
    // must go straight from "again" to the end of the line.
    EXPECT_THAT(Run.Out, testing::StartsWith("Report " + File + ": 1 of 1 devices did not end well; sending to "
                                             "those again" + Case.Says));
    const nlohmann::json Redo = nlohmann::json::parse(ReadText(Again));
    EXPECT_EQ(Redo["verify"], Case.VerifyAfter);
    EXPECT_EQ(Redo["expect"], Case.ExpectAfter);
  }
}

}  // namespace
