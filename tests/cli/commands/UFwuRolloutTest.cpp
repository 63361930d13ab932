// zarno-fwu send as a rollout, against simulated devices on loopback: nothing
// for the devices that report the expected versions (--skip-current), a dry
// run, waves that stop after too many failures (--waves, --max-failed), and
// the uploads bounded by --jobs while the verification waits beside them.
#include "cli/run/UWavePlan.h"
#include "cli/device/UUploadSlots.h"
#include "tests/cli/support/UDeviceRack.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/UTempFolder.h"
#include "tests/support/UUnderWine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

class FwuRollout : public testing::Test {
protected:
  void SetUp() override
  {
    if (UnderWine())
      GTEST_SKIP() << "Wine cannot give simulated devices loopback addresses of their own";
  }
};

std::string Port(std::uint16_t Value) { return std::to_string(Value); }

bool Uploaded(const TDeviceRack& Rack, int Device)
{
  return std::filesystem::exists(Rack.StoreFolder(Device) / "zarno.bin");
}

// The images the rack's devices were sent, by the simulator's line of each ("zarno.bin: 4104 bytes, good").
std::size_t Uploads(TDeviceRack& Rack)
{
  const std::vector<std::string> Lines = Rack.WaitForLines(0, 0ms);
  return static_cast<std::size_t>(std::count_if(Lines.begin(), Lines.end(), [](const std::string& Line) {
    return Line.rfind("zarno.bin: ", 0) == 0;
  }));
}

nlohmann::json ReadJson(const std::filesystem::path& Path)
{
  std::ifstream In(Path);
  return nlohmann::json::parse(In);
}

// The report's outcome of each device, by host.
std::map<std::string, std::string> Outcomes(const nlohmann::json& Report)
{
  std::map<std::string, std::string> Found;
  for (const nlohmann::json& Device : Report.at("devices"))
    Found[Device.at("host")] = Device.at("outcome");
  return Found;
}

// The send's arguments to the rack's FTP port (and its version port, for a
// send that reads the versions), then More, then Hosts.
std::vector<std::string> SendArguments(const TDeviceRack& Rack, const TTestPackage& Package,
                                       std::vector<std::string> More, const std::vector<std::string>& Hosts,
                                       bool ReadsVersions = true)
{
  std::vector<std::string> Arguments{"send", Package.Path.string(), "--ftp-port", Port(Rack.FtpPort())};
  if (ReadsVersions)
    Arguments.insert(Arguments.end(), {"--udp-port", Port(Rack.UdpPort())});
  Arguments.insert(Arguments.end(), More.begin(), More.end());
  Arguments.insert(Arguments.end(), Hosts.begin(), Hosts.end());
  return Arguments;
}

// Until the device reports Main, after its restart; 5 s at most.
void WaitForMain(const TDeviceRack& Rack, int Device, const std::string& Main)
{
  const auto Deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < Deadline) {
    const TFwuRun Run = RunFwuForTest({"versions", "--json", "--udp-port", Port(Rack.UdpPort()), Rack.Host(Device)});
    const nlohmann::json Line = nlohmann::json::parse(Run.Out.empty() ? "{}" : Run.Out);
    if (Line.contains("versions") && Line["versions"].is_object() && Line["versions"]["main"] == Main)
      return;
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << Rack.Host(Device) << " does not report " << Main;
}

const std::vector<std::string> QuickVerify{"--verify", "--verify-timeout", "2", "--verify-interval-ms", "20"};

// A device at 2.2.0 gets nothing and is "current" in each form; one at 2.1.0
// gets the image; one whose versions cannot be read gets it too (it is not
// known to be current). With --verify and without.
TEST_F(FwuRollout, SkipCurrentSendsNothingToADeviceAtTheExpectedVersions)
{
  for (const bool Verify : {false, true}) {
    SCOPED_TRACE(Verify ? "--verify" : "no --verify");
    TTempFolder Folder;
    TDeviceRack Rack(3, Verify ? 214 : 211, Folder.Path(), [](int Device, TSimulatorOptions& Options) {
      if (Device == 0)
        Options.Main[1] = 2;
      Options.ApplyAfter = 20ms;
      Options.RestartTime = 20ms;
      if (Device == 2)
        Options.Misbehaviour = TVersionMisbehaviour::Silence;
    });
    const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);
    std::vector<std::string> More{"--skip-current", "--expect-main", "2.2.0", "--expect-cop", "12"};
    if (Verify)
      More.insert(More.end(), QuickVerify.begin(), QuickVerify.end());
    const std::vector<std::string> Hosts{Rack.Host(0), Rack.Host(1)};
    std::vector<std::string> Plain = More;
    Plain.insert(Plain.end(), {"--report", (Folder / "run.json").string()});
    // The silent one only without --verify: with it, it could not be proven.
    std::vector<std::string> First = Hosts;
    if (!Verify)
      First.push_back(Rack.Host(2));
    const TFwuRun Run = RunFwuForTest(SendArguments(Rack, Package, Plain, First));
    EXPECT_EQ(Run.Status, 0) << Run.Out << Run.Err;
    EXPECT_THAT(Run.Out, HasSubstr(Rack.Host(0) + ": current: 2.2.0 / 12, nothing sent\n"));
    if (Verify) {
      EXPECT_THAT(Run.Out, HasSubstr(Rack.Host(1) + ": verified: 2.1.0 / 12 \u2192 2.2.0 / 12"));
      EXPECT_THAT(Run.Out, HasSubstr("2 devices: 1 verified, 1 current."));
    } else {
      EXPECT_THAT(Run.Out, HasSubstr(Rack.Host(1) + ": done"));
      EXPECT_THAT(Run.Out, HasSubstr(Rack.Host(2) + ": done"));
      EXPECT_TRUE(Uploaded(Rack, 2));
      WaitForMain(Rack, 1, "2.2.0");
    }
    EXPECT_FALSE(Uploaded(Rack, 0));
    EXPECT_TRUE(Uploaded(Rack, 1));
    const nlohmann::json Report = ReadJson(Folder / "run.json");
    EXPECT_EQ(Report.at("skip_current"), true);
    EXPECT_EQ(Report.at("expect"), (nlohmann::json{{"main", "2.2.0"}, {"cop", 12}}));
    EXPECT_EQ(Outcomes(Report)[Rack.Host(0)], "current");
    EXPECT_EQ(Report.at("devices")[0].at("step"), "versions");  // where it ended: nothing after the query

    // Current counts as ended well: nothing to send again.
    const TFwuRun Only = RunFwuForTest({"send", "--only-failed", (Folder / "run.json").string()});
    EXPECT_EQ(Only.Status, 0) << Only.Err;
    EXPECT_THAT(Only.Out, HasSubstr("ended well: nothing to send."));

    // The device at 2.1.0 is current now: each form says so.
    std::vector<std::string> Json = More;
    Json.push_back("--json");
    const TFwuRun Lines = RunFwuForTest(SendArguments(Rack, Package, Json, Hosts));
    EXPECT_EQ(Lines.Status, 0) << Lines.Err;
    for (const nlohmann::json& Line : JsonLines(Lines.Out))
      EXPECT_EQ(Line.at("outcome"), "current") << Line;
    const TFwuRun Terminal = RunFwuForTest(SendArguments(Rack, Package, More, Hosts), nullptr, TTerminalSize{});
    EXPECT_EQ(Terminal.Status, 0);
    EXPECT_THAT(Terminal.Out, HasSubstr("2 devices: 2 current."));
    EXPECT_EQ(Uploads(Rack), Verify ? 1u : 2u) << "an image went to a current device";
  }
}

// A dry run reads the versions, says what a send would do, and sends nothing;
// it ends well only when every device answered.
TEST_F(FwuRollout, DryRunSaysWhatASendWouldDoAndSendsNothing)
{
  TTempFolder Folder;
  TDeviceRack Rack(3, 218, Folder.Path(), [](int Device, TSimulatorOptions& Options) {
    if (Device == 0)
      Options.Main[1] = 2;
    if (Device == 2)
      Options.Misbehaviour = TVersionMisbehaviour::Silence;
  });
  const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);
  const std::vector<std::string> More{"--dry-run", "--skip-current", "--expect-main", "2.2.0", "--verify",
                                      "--report", (Folder / "dry.json").string()};

  const TFwuRun Run = RunFwuForTest(SendArguments(Rack, Package, More, {Rack.Host(0), Rack.Host(1), Rack.Host(2)}));
  EXPECT_EQ(Run.Status, 1);
  EXPECT_THAT(Run.Out, HasSubstr("Dry run: nothing is sent"));
  EXPECT_THAT(Run.Out, HasSubstr(Rack.Host(0) + ": current: 2.2.0 / 12, nothing sent\n"));
  EXPECT_THAT(Run.Out, HasSubstr(Rack.Host(1) + ": would send: reports 2.1.0 / 12\n"));
  EXPECT_THAT(Run.Out, HasSubstr(Rack.Host(2) + ": failed at versions: "));
  const nlohmann::json Report = ReadJson(Folder / "dry.json");
  EXPECT_EQ(Report.at("dry_run"), true);
  EXPECT_EQ(Outcomes(Report), (std::map<std::string, std::string>{
                                  {Rack.Host(0), "current"}, {Rack.Host(1), "would-send"}, {Rack.Host(2), "failed"}}));
  for (int Device = 0; Device < 3; ++Device)
    EXPECT_FALSE(Uploaded(Rack, Device)) << Device;

  // Every device answered: 0. A package that is refused: 2, as always, before any device is asked.
  EXPECT_EQ(RunFwuForTest(SendArguments(Rack, Package, {"--dry-run"}, {Rack.Host(0), Rack.Host(1)})).Status, 0);
  WriteBytes(Folder / "bad.fwu", {1, 2, 3});
  const TFwuRun Refused = RunFwuForTest(
      {"send", (Folder / "bad.fwu").string(), "--dry-run", "--udp-port", Port(Rack.UdpPort()), Rack.Host(1)});
  EXPECT_EQ(Refused.Status, 2);
  EXPECT_THAT(Refused.Out, Not(HasSubstr(Rack.Host(1))));
  EXPECT_EQ(Uploads(Rack), 0u) << "a dry run sent an image";
}

// Waves 1,2,2 (the last size repeats); the second has two failures, more
// than --max-failed 1: the third never starts, its devices end not started,
// and --only-failed takes them with the failed ones.
TEST_F(FwuRollout, AWaveWithTooManyFailuresStopsTheRun)
{
  TTempFolder Folder;
  TDeviceRack Rack(3, 221, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);
  // 127.0.0.230 and .231: no device there, on the rack's ports.
  const std::vector<std::string> Hosts{Rack.Host(0), "127.0.0.230", "127.0.0.231", Rack.Host(1), Rack.Host(2)};
  const std::string ReportFile = (Folder / "waves.json").string();

  const TFwuRun Run = RunFwuForTest(
      SendArguments(Rack, Package, {"--waves", "1,2", "--max-failed", "1", "--report", ReportFile}, Hosts, false));
  EXPECT_EQ(Run.Status, 1) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("In 3 waves; a wave with more than 1 failed stops the run."));
  EXPECT_THAT(Run.Out, HasSubstr("Wave 1 of 3: 1 device.\n"));
  EXPECT_THAT(Run.Out, HasSubstr("Wave 1 of 3 ended: 1 device, 0 failed.\n"));
  EXPECT_THAT(Run.Out, HasSubstr("Wave 2 of 3 ended: 2 devices, 2 failed, more than --max-failed 1 allows: no "
                                 "further wave starts.\n"));
  EXPECT_THAT(Run.Out, Not(HasSubstr("Wave 3 of 3:")));
  EXPECT_THAT(Run.Out, HasSubstr(Rack.Host(1) + ": not started: wave 2 had more failures than --max-failed 1"));
  EXPECT_THAT(Run.Out, HasSubstr("5 devices: 1 done, 2 failed, 2 not-started."));
  EXPECT_TRUE(Uploaded(Rack, 0));
  EXPECT_FALSE(Uploaded(Rack, 1));
  EXPECT_FALSE(Uploaded(Rack, 2));

  const nlohmann::json Report = ReadJson(ReportFile);
  EXPECT_EQ(Report.at("max_failed"), "1");
  EXPECT_EQ(Report.at("stopped_after_wave"), 2);
  ASSERT_EQ(Report.at("waves").size(), 3u);
  EXPECT_EQ(Report.at("waves")[1].at("failed"), 2);
  EXPECT_TRUE(Report.at("waves")[1].at("ended").is_string());
  EXPECT_EQ(Report.at("waves")[2].at("started"), nullptr);
  std::vector<int> WaveOf;
  for (const nlohmann::json& Device : Report.at("devices"))
    WaveOf.push_back(Device.at("wave"));
  EXPECT_EQ(WaveOf, (std::vector<int>{1, 2, 2, 3, 3}));
  EXPECT_EQ(Outcomes(Report)[Rack.Host(2)], "not-started");
  EXPECT_EQ(Report.at("devices")[4].at("step"), nullptr);

  // Again, the failed and the not started: the first device is left alone.
  const TFwuRun Again = RunFwuForTest({"send", "--only-failed", ReportFile, "--ftp-port", Port(Rack.FtpPort()),
                                       "--waves", "2", "--json"});
  EXPECT_EQ(Again.Status, 1);
  std::map<std::string, std::string> Ended;
  for (const nlohmann::json& Line : JsonLines(Again.Out))
    if (Line.contains("host"))
      Ended[Line.at("host")] = Line.at("outcome");
  EXPECT_EQ(Ended, (std::map<std::string, std::string>{{"127.0.0.230", "failed"},
                                                       {"127.0.0.231", "failed"},
                                                       {Rack.Host(1), "done"},
                                                       {Rack.Host(2), "done"}}));
  // The wave lines of --json, and no limit: every wave starts.
  const std::vector<nlohmann::json> Lines = JsonLines(Again.Out);
  EXPECT_EQ(Lines.front(), (nlohmann::json{{"wave", 1}, {"event", "start"}, {"devices", 2}}));
  EXPECT_EQ(Lines.back(),
            (nlohmann::json{{"wave", 2}, {"event", "end"}, {"devices", 2}, {"failed", 0}, {"stops", false}}));
}

// A wave begins once the one before has ended, its verification included:
// the second device is not asked for its versions before the first one's
// new versions were read.
TEST_F(FwuRollout, AWaveBeginsOnceTheOneBeforeIsVerified)
{
  TTempFolder Folder;
  TDeviceRack Rack(2, 226, Folder.Path(), [](int, TSimulatorOptions& Options) {
    Options.ApplyAfter = 100ms;
    Options.RestartTime = 100ms;
  });
  const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);
  std::vector<std::string> More = QuickVerify;
  More.insert(More.end(), {"--waves", "1", "--jobs", "2"});
  const TFwuRun Run = RunFwuForTest(SendArguments(Rack, Package, More, {Rack.Host(0), Rack.Host(1)}));
  EXPECT_EQ(Run.Status, 0) << Run.Out;
  const std::size_t Verified = Run.Out.find(Rack.Host(0) + ": verified");
  const std::size_t Second = Run.Out.find("Wave 2 of 2: 1 device.");
  const std::size_t Asked = Run.Out.find(Rack.Host(1) + ": asking for the versions");
  ASSERT_NE(Verified, std::string::npos) << Run.Out;
  EXPECT_LT(Verified, Second) << Run.Out;
  EXPECT_LT(Second, Asked) << Run.Out;
}

// Ctrl+C in the first wave: its device is cancelled, the later waves never
// start and their devices are cancelled too, as in a run without waves.
TEST_F(FwuRollout, TheStopEndsTheWavesAsItEndsARun)
{
  TTempFolder Folder;
  TDeviceRack Rack(3, 228, Folder.Path(), [](int, TSimulatorOptions& Options) {
    Options.ApplyAfter = 60s;  // the first wave waits for good
  });
  const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);
  TCancel Cancel;
  auto Stop = std::async(std::launch::async, [&] {
    Rack.WaitForLines(1, 10s);
    Cancel.Request();
  });
  std::vector<std::string> More = QuickVerify;
  More.insert(More.end(), {"--waves", "1", "--json"});
  const TFwuRun Run =
      RunFwuForTest(SendArguments(Rack, Package, More, {Rack.Host(0), Rack.Host(1), Rack.Host(2)}), &Cancel);
  Stop.get();
  EXPECT_EQ(Run.Status, 130);
  std::vector<std::string> Ended;
  for (const nlohmann::json& Line : JsonLines(Run.Out))
    if (Line.contains("host"))
      Ended.push_back(Line.at("outcome"));
  EXPECT_EQ(Ended, (std::vector<std::string>{"cancelled", "cancelled", "cancelled"}));
  EXPECT_FALSE(Uploaded(Rack, 1));
  EXPECT_FALSE(Uploaded(Rack, 2));
}

// --jobs 1 bounds the uploads, not the waits for new versions: the second
// device's upload begins while the first one restarts.
TEST_F(FwuRollout, VerificationHoldsNoUploadSlot)
{
  TTempFolder Folder;
  TDeviceRack Rack(2, 232, Folder.Path(), [](int, TSimulatorOptions& Options) {
    Options.ApplyAfter = 300ms;
    Options.RestartTime = 100ms;
  });
  const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);
  std::vector<std::string> More = QuickVerify;
  More.insert(More.end(), {"--jobs", "1"});
  const TFwuRun Run = RunFwuForTest(SendArguments(Rack, Package, More, {Rack.Host(0), Rack.Host(1)}));
  EXPECT_EQ(Run.Status, 0) << Run.Out;
  const std::size_t FirstVerified = Run.Out.find(Rack.Host(0) + ": verified");
  const std::size_t SecondConnects = Run.Out.find(Rack.Host(1) + ": connecting");
  ASSERT_NE(FirstVerified, std::string::npos) << Run.Out;
  EXPECT_LT(SecondConnects, FirstVerified) << Run.Out;
}

// One upload at a time in one slot: the second waits until the first is
// given back, and the stop ends its wait.
TEST(UploadSlots, TakesNoMoreThanThereAreAndTheStopEndsTheWait)
{
  TUploadSlots Slots(1);
  TCancel Cancel;
  std::promise<void> Taken;
  std::future<void> Done = Taken.get_future();
  std::thread Second;
  {
    const TUploadSlots::THold First = Slots.Take(Cancel);
    Second = std::thread([&] {
      const TUploadSlots::THold Slot = Slots.Take(Cancel);
      Taken.set_value();
    });
    EXPECT_EQ(Done.wait_for(50ms), std::future_status::timeout);
  }
  EXPECT_EQ(Done.wait_for(5s), std::future_status::ready);
  Second.join();

  const TUploadSlots::THold Held = Slots.Take(Cancel);
  auto Stopped = std::async(std::launch::async, [&] {
    try {
      const TUploadSlots::THold Slot = Slots.Take(Cancel);
      return false;
    } catch (const ECancelled&) {
      return true;
    }
  });
  EXPECT_EQ(Stopped.wait_for(50ms), std::future_status::timeout);
  Cancel.Request();
  EXPECT_TRUE(Stopped.get());
}

// The sizes of the waves: percentages of all devices rounded up, the last
// size repeated, the last wave what is left.
TEST(WavePlan, SharesTheDevicesOutInWaves)
{
  struct TCase {
    std::string Waves;
    std::size_t Devices;
    std::vector<std::size_t> Counts;
  };
  for (const TCase& Case : {TCase{"1,10%,50%", 20, {1, 2, 10, 7}}, TCase{"1,10%,50%", 3, {1, 1, 1}},
                            TCase{"50%", 3, {2, 1}}, TCase{"5", 3, {3}}, TCase{"100%", 4, {4}},
                            TCase{"2", 0, {}}}) {
    SCOPED_TRACE(Case.Waves + " of " + std::to_string(Case.Devices));
    EXPECT_EQ(WaveCounts(ParseWaves(Case.Waves), Case.Devices), Case.Counts);
  }
  EXPECT_EQ(WaveCounts({}, 4), (std::vector<std::size_t>{4}));
}

// More failures than the limit stop the run; as many do not.
TEST(WavePlan, TooManyFailuresAreMoreThanTheLimit)
{
  struct TCase {
    std::string Limit;
    std::size_t Failures;
    std::size_t Devices;
    bool TooMany;
  };
  for (const TCase& Case : {TCase{"0", 1, 4, true}, TCase{"0", 0, 4, false}, TCase{"1", 1, 4, false},
                            TCase{"1", 2, 4, true}, TCase{"50%", 2, 4, false}, TCase{"50%", 3, 4, true},
                            TCase{"10%", 1, 5, true}, TCase{"100%", 4, 4, false}}) {
    SCOPED_TRACE(Case.Limit + ": " + std::to_string(Case.Failures) + " of " + std::to_string(Case.Devices));
    EXPECT_EQ(TooManyFailures(ParseMaxFailed(Case.Limit), Case.Failures, Case.Devices), Case.TooMany);
  }
}

}  // namespace
