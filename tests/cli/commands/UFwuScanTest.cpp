// zarno-fwu scan against simulated devices on loopback ranges: what it finds
// and lists, in every form, its exit status, its usage errors and the
// networks of this PC's adapters, handed to it by the test.
#include "cli/commands/UFwuProgram.h"
#include "cli/commands/UScanCommand.h"
#include "tests/cli/support/UDeviceRack.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/support/UOwnLoopbackAddresses.h"
#include "tests/support/UTempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

namespace {

using testing::HasSubstr;
using testing::Not;

std::string Port(std::uint16_t Value) { return std::to_string(Value); }

// The adapters of a PC that has only loopback ones, as the seam hands them.
std::vector<TNetworkAdapter> NoAdapters() { return {}; }

TFwuRun RunScanForTest(const std::vector<std::string>& Arguments, const TAdapterList& Adapters = NoAdapters,
                       std::optional<TTerminalSize> Terminal = std::nullopt)
{
  std::ostringstream Out;
  std::ostringstream Err;
  TCancel Cancel;
  TFwuRun Run;
  Run.Status = RunFwu(Arguments, {Out, Err, Terminal}, Cancel, SystemNameLookUp, Adapters);
  Run.Out = Out.str();
  Run.Err = Err.str();
  return Run;
}

// Simulated devices on loopback addresses of their own.
class FwuScan : public TOwnLoopbackAddresses {
protected:
  TTempFolder Folder;
};

// Four devices on 127.0.0.141-144: the range 140-143 holds three, one of
// which answers the handshake with a bare skip code and so no versions: it
// is found all the same, with why its versions are unread; 144, just
// outside, is never found.
TEST_F(FwuScan, FindsExactlyTheDevicesOfItsRangeAndListsEveryOneThatAnswered)
{
  TDeviceRack Rack(4, 141, Folder.Path(), [](int Device, TSimulatorOptions& Options) {
    if (Device == 1)
      Options.Misbehaviour = TVersionMisbehaviour::Skip;
    if (Device == 2)
      Options.Main[0] = 3;
  });
  const TFwuRun Run = RunScanForTest({"scan", "127.0.0.140-143", "--rate", "2000", "--json", "--udp-port",
                                      Port(Rack.UdpPort())});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  std::map<std::string, nlohmann::json> Found;
  for (const nlohmann::json& Line : JsonLines(Run.Out))
    EXPECT_TRUE(Found.emplace(Line.at("host"), Line).second) << Line;
  ASSERT_EQ(Found.size(), 3u) << Run.Out;
  const nlohmann::json& First = Found.at("127.0.0.141");
  EXPECT_EQ(First["outcome"], "done");
  EXPECT_EQ(First["step"], "versions");
  EXPECT_EQ(First["versions"], nlohmann::json::parse(R"({"main": "2.1.0", "cop": 12})"));
  EXPECT_EQ(First["error"], nullptr);
  EXPECT_EQ(First["local_address"].get<std::string>().rfind("127.", 0), 0u) << First;
  EXPECT_EQ(Found.at("127.0.0.143")["versions"], nlohmann::json::parse(R"({"main": "3.1.0", "cop": 12})"));
  const nlohmann::json& Unread = Found.at("127.0.0.142");
  EXPECT_EQ(Unread["outcome"], "found");
  EXPECT_EQ(Unread["step"], "versions");
  EXPECT_EQ(Unread["versions"], nullptr);
  EXPECT_TRUE(Unread["error"].is_string()) << Unread;
  EXPECT_EQ(Unread.value("local_address", std::string()).rfind("127.", 0), 0u) << Unread;
  EXPECT_EQ(Run.Err, "");
}

// The second device answers the handshake but not the query: it is found
// without versions, and the summary counts it among the found.
TEST_F(FwuScan, PlainAndTerminalFormsListEachDeviceWithTheAddressThatReachedIt)
{
  TDeviceRack Rack(2, 151, Folder.Path(), [](int Device, TSimulatorOptions& Options) {
    if (Device == 1)
      Options.Misbehaviour = TVersionMisbehaviour::Skip;
  });
  const std::vector<std::string> Arguments{"scan", "127.0.0.151-152", "--rate", "2000", "--udp-port",
                                           Port(Rack.UdpPort())};
  const TFwuRun Plain = RunScanForTest(Arguments);
  EXPECT_EQ(Plain.Status, 0) << Plain.Err;
  EXPECT_THAT(Plain.Out, HasSubstr("Scanning 2 addresses at 2000 datagrams a second.\n"));
  EXPECT_THAT(Plain.Out, HasSubstr("127.0.0.151: main firmware 2.1.0, co-processor 12, reached from 127."));
  EXPECT_THAT(Plain.Out, HasSubstr("127.0.0.152: found, versions unread: "));
  EXPECT_THAT(Plain.Out, HasSubstr("; reached from 127."));
  EXPECT_THAT(Plain.Out, HasSubstr("2 found: 1 with versions, 1 without versions.\n"));

  const TFwuRun Terminal = RunScanForTest(Arguments, NoAdapters, TTerminalSize{100, 30});
  EXPECT_EQ(Terminal.Status, 0) << Terminal.Err;
  EXPECT_THAT(Terminal.Out, HasSubstr("REACHED FROM"));
  EXPECT_THAT(Terminal.Out, testing::ContainsRegex("127\\.0\\.0\\.152 +found +- +- +127\\."));
  EXPECT_THAT(Terminal.Out, HasSubstr("2 found: 1 with versions, 1 without versions.\n"));
}

TEST_F(FwuScan, EndsWithOneWhenNoDeviceAnswers)
{
  TDeviceRack Rack(1, 161, Folder.Path());
  const TFwuRun Run = RunScanForTest({"scan", "127.0.0.162-164", "127.0.0.160", "--rate", "2000", "--udp-port",
                                      Port(Rack.UdpPort())});
  EXPECT_EQ(Run.Status, 1);
  EXPECT_THAT(Run.Out, HasSubstr("No device answered on 4 addresses.\n"));
  EXPECT_THAT(Run.Out, Not(HasSubstr("127.0.0.161")));
}

// 127.255.255.255 is loopback's broadcast address, to which the system
// refuses to send: it has a line of its own with the system's reason, in
// both forms, and the scan goes on to the device after it.
TEST_F(FwuScan, GoesOnPastAnAddressTheSystemRefusesToSendTo)
{
  TDeviceRack Rack(1, 166, Folder.Path());
  const std::string Refusal = std::make_error_code(std::errc::permission_denied).message();
  const std::vector<std::string> Arguments{"scan", "127.255.255.255", "127.0.0.166", "--rate", "2000",
                                           "--udp-port", Port(Rack.UdpPort())};
  const TFwuRun Plain = RunScanForTest(Arguments);
  EXPECT_EQ(Plain.Status, 0) << Plain.Err;
  EXPECT_THAT(Plain.Out, HasSubstr("127.255.255.255: not probed, the system refuses to send there: " + Refusal +
                                   "\n"));
  EXPECT_THAT(Plain.Out, HasSubstr("127.0.0.166: main firmware 2.1.0"));

  std::vector<std::string> Json = Arguments;
  Json.push_back("--json");
  const TFwuRun Lines = RunScanForTest(Json);
  EXPECT_EQ(Lines.Status, 0) << Lines.Err;
  std::map<std::string, nlohmann::json> Found;
  for (const nlohmann::json& Line : JsonLines(Lines.Out))
    Found.emplace(Line.at("host"), Line);
  ASSERT_EQ(Found.size(), 2u) << Lines.Out;
  const nlohmann::json& NotProbed = Found.at("127.255.255.255");
  EXPECT_EQ(NotProbed["step"], "probe");
  EXPECT_EQ(NotProbed["outcome"], "not_probed");
  EXPECT_EQ(NotProbed["error"], "the system refuses to send there: " + Refusal);
  EXPECT_EQ(NotProbed["versions"], nullptr);
  EXPECT_EQ(Found.at("127.0.0.166")["outcome"], "done");
}

// A scan that could send to no address at all says so and ends with a
// status of its own, not the 1 of "none answered".
TEST_F(FwuScan, ThatCouldSendNothingEndsWithThree)
{
  const TFwuRun Run = RunScanForTest({"scan", "127.255.255.255", "--rate", "2000"});
  EXPECT_EQ(Run.Status, 3);
  EXPECT_THAT(Run.Err, HasSubstr("the system refused to send to the address of the scan: nothing was probed"));
  EXPECT_THAT(Run.Out, Not(HasSubstr("No device answered")));
}

// What the program writes, read by the test while the program runs.
class TSharedText : public std::streambuf {
public:
  std::string Text() const
  {
    std::lock_guard Lock(FMutex);
    return FText;
  }

protected:
  int_type overflow(int_type Character) override
  {
    if (!traits_type::eq_int_type(Character, traits_type::eof())) {
      std::lock_guard Lock(FMutex);
      FText.push_back(traits_type::to_char_type(Character));
    }
    return traits_type::not_eof(Character);
  }
  std::streamsize xsputn(const char* Data, std::streamsize Count) override
  {
    std::lock_guard Lock(FMutex);
    FText.append(Data, static_cast<std::size_t>(Count));
    return Count;
  }

private:
  mutable std::mutex FMutex;
  std::string FText;
};

// 80 addresses at 20 a second take 4 s a round: on a terminal the scan shows
// how far it is (probed of all, found so far, the time left at the rate) on
// one line it rewrites. The test stops it once the line has come.
TEST_F(FwuScan, OnATerminalALongScanShowsHowFarItIs)
{
  TDeviceRack Rack(1, 176, Folder.Path());
  TSharedText Out;
  std::ostream OutStream(&Out);
  std::ostringstream Err;
  TCancel Cancel;
  int Status = -1;
  std::thread Scan([&] {
    Status = RunFwu({"scan", "127.0.0.176-255", "--rate", "20", "--udp-port", Port(Rack.UdpPort())},
                    {OutStream, Err, TTerminalSize{100, 30}}, Cancel, SystemNameLookUp, NoAdapters);
  });
  const std::regex Progress("\\rprobed [0-9]+ of 80 addresses, 1 found, about [0-9]+ s left\x1b\\[K");
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::regex_search(Out.Text(), Progress) && std::chrono::steady_clock::now() < Until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Cancel.Request();
  Scan.join();
  EXPECT_TRUE(std::regex_search(Out.Text(), Progress)) << Out.Text();
  EXPECT_EQ(Status, 130);
}

// The seam hands the scan a PC whose one working adapter is on loopback: its
// /24 is scanned, and the adapters that are down or loopback are left out.
TEST_F(FwuScan, WithoutARangeScansTheNetworkOfEachAdapterThatIsUp)
{
  TDeviceRack Rack(1, 171, Folder.Path());
  const TAdapterList Adapters = [] {
    return std::vector<TNetworkAdapter>{{"lo", {127, 0, 0, 1}, {255, 0, 0, 0}, true, true},
                                        {"test0", {127, 0, 0, 99}, {255, 255, 0, 0}, true, false},
                                        {"down0", {127, 0, 8, 1}, {255, 255, 255, 0}, false, false}};
  };
  const TFwuRun Run = RunScanForTest({"scan", "--rate", "10000", "--udp-port", Port(Rack.UdpPort())}, Adapters);
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_THAT(Run.Out, testing::StartsWith("this PC: 127.0.0.99 on test0, scanning 127.0.0.0/24\n"
                                           "Scanning 254 addresses at 10000 datagrams a second.\n"));
  EXPECT_THAT(Run.Out, Not(HasSubstr(" on lo,")));
  EXPECT_THAT(Run.Out, Not(HasSubstr("down0")));
  // Other tests' devices on this /24 are on ports of their own.
  EXPECT_THAT(Run.Out, HasSubstr("127.0.0.171: main firmware 2.1.0"));
}

TEST(FwuScanAdapters, ThisPcLinesAndNetworksOfTheAdaptersThatCount)
{
  const TAdapterNetworks Networks =
      AdapterNetworks({{"test0", {127, 0, 9, 1}, {255, 255, 255, 0}, true, false},
                       {"test1", {127, 0, 10, 7}, {255, 255, 0, 0}, true, false},
                       {"lo", {127, 0, 0, 1}, {255, 0, 0, 0}, true, true},
                       {"down0", {127, 0, 11, 1}, {255, 255, 255, 0}, false, false},
                       {"none0", {0, 0, 0, 0}, {0, 0, 0, 0}, true, false}});
  EXPECT_EQ(Networks.Lines, (std::vector<std::string>{"this PC: 127.0.9.1 on test0, scanning 127.0.9.0/24",
                                                      "this PC: 127.0.10.7 on test1, scanning 127.0.10.0/24"}));
  ASSERT_EQ(Networks.Ranges.size(), 2u);
  EXPECT_EQ(Networks.Ranges[0].First, AddressNumber({127, 0, 9, 1}));
  EXPECT_EQ(Networks.Ranges[0].Last, AddressNumber({127, 0, 9, 254}));
}

TEST(FwuScanAdapters, APcWithoutAWorkingAdapterIsToldToNameARange)
{
  const TFwuRun Run = RunScanForTest({"scan"}, [] {
    return std::vector<TNetworkAdapter>{{"lo", {127, 0, 0, 1}, {255, 0, 0, 0}, true, true}};
  });
  EXPECT_EQ(Run.Status, 1);
  EXPECT_EQ(Run.Err, "zarno-fwu: this PC has no IPv4 adapter that is up; name the range to scan\n");
}

struct TScanUsage {
  const char* Name;
  std::vector<std::string> Arguments;
  const char* Err;  // a part of standard error
};

class FwuScanUsage : public testing::TestWithParam<TScanUsage> {};

// Nothing is sent: no adapter is listed either.
TEST_P(FwuScanUsage, IsRefusedNamingTheOptionAndTheValue)
{
  bool Listed = false;
  const TFwuRun Run = RunScanForTest(GetParam().Arguments, [&Listed] {
    Listed = true;
    return std::vector<TNetworkAdapter>{};
  });
  EXPECT_EQ(Run.Status, 2);
  EXPECT_THAT(Run.Err, HasSubstr(GetParam().Err));
  EXPECT_EQ(Run.Out, "");
  EXPECT_FALSE(Listed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FwuScanUsage,
    testing::Values(
        TScanUsage{"SlashEight", {"scan", "127.0.0.0/8"}, "RANGE: range \"127.0.0.0/8\": a scan takes at most a /16"},
        TScanUsage{"BackwardsRun", {"scan", "127.0.0.9-3"}, "RANGE: range \"127.0.0.9-3\": the last group"},
        TScanUsage{"HostName", {"scan", "localhost"}, "RANGE: range \"localhost\": \"localhost\" is no address"},
        TScanUsage{"TwoSlashSixteens",
                   {"scan", "127.0.0.0/16", "127.1.0.0/16"},
                   "RANGE: the ranges hold 131068 addresses; a scan takes at most 65536"},
        TScanUsage{"RateZero", {"scan", "127.0.0.1", "--rate", "0"}, "--rate"},
        TScanUsage{"RateWord", {"scan", "127.0.0.1", "--rate", "fast"}, "fast"},
        TScanUsage{"JobsZero", {"scan", "127.0.0.1", "--jobs", "0"}, "--jobs"},
        TScanUsage{"PortZero", {"scan", "127.0.0.1", "--udp-port", "0"}, "--udp-port"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FwuScanHelp, NamesTheRateItsRangeItsDefaultAndTheAddressesLeftOut)
{
  const TFwuRun Run = RunScanForTest({"scan", "--help"});
  EXPECT_EQ(Run.Status, 0);
  EXPECT_THAT(Run.Out, HasSubstr("--rate N=200"));
  EXPECT_THAT(Run.Out, HasSubstr("(1 to 100000)"));
  EXPECT_THAT(Run.Out, HasSubstr("3 the system refused to send to every"));
  EXPECT_THAT(Run.Out, HasSubstr("broadcast"));
  EXPECT_THAT(Run.Out, HasSubstr("up and not loopback"));
}

}  // namespace
