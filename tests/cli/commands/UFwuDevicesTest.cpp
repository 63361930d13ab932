// zarno-fwu against simulated devices on loopback, in the test's process: the
// versions and the upload to one device and to a rack, devices that
// misbehave beside good ones, a refused package, and the stop.
#include "cli/device/UUploadRun.h"
#include "simulator/UDeviceFtpServer.h"
#include "tests/cli/support/UDeviceRack.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/UNameTable.h"
#include "tests/support/USystemText.h"
#include "tests/support/UTempFolder.h"
#include "tests/support/UUnderWine.h"

#include <ZarnoBuildSettings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <map>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

// Runs the command line through RunFwuForTest against servers on 127.0.0.x and checks a run from
// both ends: its exit status and report, and what the devices stored or heard. A test builds its
// devices first, since their ports go into the arguments through Port, and they must outlive the
// run. JSON reports come as one line per device in no promised order, so ByHost indexes them
// before they are checked. The statuses expected are 0 when every device is done, 1 when a device
// failed, 2 for a refused package and 130 after a stop. The stop tests share a TCancel with the
// work they cut; the last of them calls UploadImage directly.
std::string Port(std::uint16_t Value) { return std::to_string(Value); }

// Simulated devices on several loopback addresses. Wine binds a UDP socket
// asked for such an address to every address, and answers from 127.0.0.1;
// there the Windows build's zarno-fwu meets real devices in the end-to-end
// test instead.
class FwuDevices : public testing::Test {
protected:
  void SetUp() override
  {
    // A skip raised in SetUp keeps the test's body from running, so no rack is built under Wine.
    if (UnderWine())
      GTEST_SKIP() << "Wine cannot give simulated devices loopback addresses of their own";
  }
};

// The JSON lines of a run by host; each host must come once.
std::map<std::string, nlohmann::json> ByHost(const std::string& Out)
{
  std::map<std::string, nlohmann::json> Results;
  for (const nlohmann::json& Line : JsonLines(Out)) {
    const std::string Host = Line.at("host");
    // emplace keeps the first line of a host and reports the second as a failure without ending
    // the test. A duplicate therefore shows here, and the size checks of the callers find a host
    // that is missing.
    EXPECT_TRUE(Results.emplace(Host, Line).second) << Host << " came twice";
  }
  return Results;
}

TEST_F(FwuDevices, VersionsAndSendToOneDevice)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, 101, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "one.fwu", 5000);

  const TFwuRun Versions = RunFwuForTest({"versions", "--udp-port", Port(Rack.UdpPort()), Rack.Host(0)});
  EXPECT_EQ(Versions.Status, 0) << Versions.Err;
  EXPECT_THAT(Versions.Out, HasSubstr("127.0.0.101: main firmware 2.1.0, co-processor 12\n"));
  EXPECT_EQ(Versions.Err, "");

  const TFwuRun Send = RunFwuForTest({"send", Package.Path.string(), "--ftp-port", Port(Rack.FtpPort()), Rack.Host(0)});
  EXPECT_EQ(Send.Status, 0) << Send.Err;
  EXPECT_THAT(Send.Out, HasSubstr("Zarno Main, version \"2.2.0 test\""));
  EXPECT_THAT(Send.Out, HasSubstr("127.0.0.101: done, 4.9 KiB in "));
  EXPECT_THAT(Send.Out, HasSubstr("1 device: 1 done.\n"));
  // The device's own verdict, apart from what the program claims. The body is 8 bytes longer than
  // the size asked of WriteTestPackage: 5000 gives 5008 here, 300000 gives 300008 in the rack
  // test.
  EXPECT_EQ(Rack.WaitForLines(1, 60s), std::vector<std::string>{"zarno.bin: 5008 bytes, good"});
  EXPECT_EQ(ReadBytes(Rack.StoreFolder(0) / "zarno.bin"), Package.Body);
}

TEST_F(FwuDevices, VersionsOfEveryKindOfAnswer)
{
  TTempFolder Folder;
  // The callback changes the options of one device at a time. Device 0 matches no case and keeps
  // the defaults, so it is the good answer the others are compared with.
  TDeviceRack Rack(4, 101, Folder.Path(), [](int Device, TSimulatorOptions& Options) {
    if (Device == 1)
      Options.OldReply = true;
    if (Device == 2)
      Options.Misbehaviour = TVersionMisbehaviour::Silence;
    if (Device == 3)
      Options.Cop = 0;
  });
  const TFwuRun Run = RunFwuForTest({"versions", "--json", "--udp-port", Port(Rack.UdpPort()), Rack.Host(0),
                                     Rack.Host(1), Rack.Host(2), Rack.Host(3)});
  // Two of the four devices fail, and that alone makes the status 1, although the other two give
  // their versions.
  EXPECT_EQ(Run.Status, 1);
  auto Results = ByHost(Run.Out);
  // This must end the test on a mismatch: operator[] of the map would add a null entry for a
  // missing host, and the checks below would then read fields that are not there.
  ASSERT_EQ(Results.size(), 4u);
  EXPECT_EQ(Results[Rack.Host(0)]["versions"], nlohmann::json::parse(R"({"main": "2.1.0", "cop": 12})"));
  // The old reply still gives the co-processor's version. The main version is reported as null
  // instead of the device being failed.
  EXPECT_EQ(Results[Rack.Host(1)]["versions"], nlohmann::json::parse(R"({"main": null, "cop": 12})"));
  // Silence and a reply with co-processor 0 end alike: the latter is no valid answer, so both
  // devices get the same sentence and no versions, not even the main one.
  for (const int Device : {2, 3}) {
    const nlohmann::json& Result = Results[Rack.Host(Device)];
    EXPECT_EQ(Result["outcome"], "failed");
    EXPECT_EQ(Result["versions"], nullptr);
    EXPECT_THAT(Result["error"].get<std::string>(), StartsWith("Connection failed. No valid answer from " +
                                                                 Rack.Host(Device) + " on UDP port "));
  }
}

TEST_F(FwuDevices, TwentyDevicesAtOnceEachStoreTheWholeImage)
{
  constexpr int Count = 20;
  TTempFolder Folder;
  TDeviceRack Rack(Count, 101, Folder.Path());
  // With these further arguments the devices store the image as imageBlack.cop, where the default
  // package of the other tests is stored as zarno.bin.
  const TTestPackage Package = WriteTestPackage(Folder / "rack.fwu", 300000, 1, 1, "KRZ-C 7");
  // The number of jobs equals Count, so no device has to wait for a turn. Change the two together,
  // or the uploads no longer all run at once.
  std::vector<std::string> Arguments{"send", Package.Path.string(), "--json", "--jobs", "20", "--ftp-port",
                                     Port(Rack.FtpPort())};
  for (int Device = 0; Device < Count; ++Device)
    Arguments.push_back(Rack.Host(Device));

  const TFwuRun Run = RunFwuForTest(Arguments);
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  auto Results = ByHost(Run.Out);
  ASSERT_EQ(Results.size(), static_cast<std::size_t>(Count));
  for (int Device = 0; Device < Count; ++Device) {
    const nlohmann::json& Result = Results[Rack.Host(Device)];
    EXPECT_EQ(Result["outcome"], "done") << Result;
    EXPECT_EQ(Result["bytes"], Package.Body.size());
    EXPECT_EQ(Result["error"], nullptr);
    EXPECT_EQ(ReadBytes(Rack.StoreFolder(Device) / "imageBlack.cop"), Package.Body) << Rack.Host(Device);
  }
  const std::vector<std::string> Verdicts = Rack.WaitForLines(Count, 60s);
  // The verdict lines carry no host and are all equal, so the order in which the devices finish
  // does not matter.
  EXPECT_EQ(Verdicts, std::vector<std::string>(Count, "imageBlack.cop: 300008 bytes, good"));
}

// Good devices beside devices that misbehave each their own way: every
// device runs to its end, each says what went wrong and what to do.
TEST_F(FwuDevices, MisbehavingDevicesFailAloneAndSayWhy)
{
  TTempFolder Folder;
  TDeviceRack Rack(2, 121, Folder.Path());
  // Builds one scripted server on the rack's FTP port, because a run has a single --ftp-port for
  // all its devices. The login is set before Change runs, so a change can alter one part of it, as
  // the wrong password does. The server lives as long as the returned pointer, which must be kept
  // until the run has ended.
  const auto Device = [&](const char* Address, std::function<void(TFtpServerScript&)> Change) {
    TFtpServerScript Script;
    Script.Login = TFtpServerLogin{ZarnoBuildSettings::FtpUser, ZarnoBuildSettings::FtpPassword};
    Change(Script);
    return std::make_unique<TDeviceFtpServer>(Script, Rack.FtpPort(), asio::ip::make_address_v4(Address));
  };
  // The connection is accepted but no greeting follows, so this device is given up by the reply
  // timeout and fails in the connect step, not as unreachable.
  const auto Silent = Device("127.0.0.131", [](auto& S) { S.Greeting.clear(); });
  const auto WrongPassword = Device("127.0.0.132", [](auto& S) { S.Login->Password = "0000"; });
  // The device accepts image.cop alone, while this package is sent as zarno.bin. The login
  // succeeds and the failure comes in the upload step.
  const auto RefusesTheName = Device("127.0.0.133", [](auto& S) { S.StoreNames = {"image.cop"}; });
  // The reset comes after 64 KiB of an image of 8 MiB, which leaves far more to send than has gone
  // out.
  const auto BreaksOff = Device("127.0.0.134", [](auto& S) { S.ResetDataAfter = 65536; });
  const auto NoDataConnection = Device("127.0.0.135", [](auto& S) {
    S.OpenDataConnection = false;
    S.FinalReply = "425 Cannot open data connection";
  });
  const std::string Unreachable = "127.0.0.136";  // nothing listens there
  // Large enough that the broken transfer breaks while the image still goes out.
  const TTestPackage Package = WriteTestPackage(Folder / "mix.fwu", 8 * 1024 * 1024);

  // The good devices stand first and last in the list, so the failures between them can spoil
  // neither an upload begun before nor one begun after. The timeouts of 10000 ms are the "within
  // 10 s" expected in the firewall message below; change them together.
  const TFwuRun Run = RunFwuForTest(
      {"send", Package.Path.string(), "--json", "--ftp-port", Port(Rack.FtpPort()), "--reply-timeout-ms", "10000",
       "--data-timeout-ms", "10000", Rack.Host(0), "127.0.0.131", "127.0.0.132", "127.0.0.133", "127.0.0.134",
       "127.0.0.135", Unreachable, Rack.Host(1)});
  EXPECT_EQ(Run.Status, 1);
  auto Results = ByHost(Run.Out);
  // Two devices of the rack, five scripted servers and the address where nothing listens.
  ASSERT_EQ(Results.size(), 8u);

  // What the report must say of one failed device. Error is compared as a beginning only, since
  // the rest of a sentence may hold figures that differ from run to run, such as the bytes sent
  // before a break.
  struct TExpected {
    std::string Host;
    const char* Step;
    std::string Error;  // the beginning of the sentence
  };
  const std::vector<TExpected> Failures{
      {"127.0.0.131", "connect", "The device stopped answering on its FTP connection"},
      {"127.0.0.132", "connect", "The device refused the login"},
      {"127.0.0.133", "upload", "The device refused the file name zarno.bin (the name for Zarno Main packages)"},
      {"127.0.0.134", "upload", "The transfer broke off after "},
      {"127.0.0.135", "upload", "The device did not open the data connection to port "},
      {Unreachable, "connect", "Cannot reach the device at 127.0.0.136 on FTP port " + Port(Rack.FtpPort())},
  };
  for (const TExpected& Expected : Failures) {
    SCOPED_TRACE(Expected.Host);
    const nlohmann::json& Result = Results[Expected.Host];
    EXPECT_EQ(Result["outcome"], "failed");
    EXPECT_EQ(Result["step"], Expected.Step);
    EXPECT_THAT(Result["error"].get<std::string>(), StartsWith(Expected.Error));
    // The whole JSON line is searched, not just the error, so the password may not slip out
    // through the detail or a field added later.
    EXPECT_THAT(Result.dump(), testing::Not(HasSubstr(ZarnoBuildSettings::FtpPassword)));
  }
  // The port must begin with a digit from 1 to 9: the message has to name the port really opened
  // for the data connection, as a firewall rule would need it, and not 0.
  EXPECT_THAT(Results["127.0.0.135"]["error"].get<std::string>(),
              testing::MatchesRegex(".* port [1-9][0-9]* of this PC within 10 s\\. The most common cause is a "
                                    "firewall on this PC refusing .* from 127\\.0\\.0\\.135 .*"));
  for (const int Good : {0, 1}) {
    EXPECT_EQ(Results[Rack.Host(Good)]["outcome"], "done");
    EXPECT_EQ(ReadBytes(Rack.StoreFolder(Good) / "zarno.bin"), Package.Body);
  }
}

// Host names through a table of names: a name with two addresses is its first
// alone, for the versions and the upload alike, looked up once per run; the
// report names each device as it was given.
TEST_F(FwuDevices, ANameIsItsFirstAddressForVersionsAndUploadAlike)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, 162, Folder.Path());  // nothing at 127.0.0.161
  const TTestPackage Package = WriteTestPackage(Folder / "named.fwu", 3000);
  // The rack's one device is the second address of rack-7 and the only address of rack-2. If the
  // program went on to a name's second address, rack-7 would succeed, so its failure proves that
  // the first alone is used.
  TNameTable Names(TNameTable::TKnown{{"rack-7", {{127, 0, 0, 161}, {127, 0, 0, 162}}},
                                      {"rack-2", {{127, 0, 0, 162}}}});

  const TFwuRun Versions = RunFwuForTest({"versions", "--json", "--udp-port", Port(Rack.UdpPort()), "rack-7",
                                          "rack-2"}, nullptr, std::nullopt, Names.LookUp());
  EXPECT_EQ(Versions.Status, 1);
  auto Asked = ByHost(Versions.Out);
  EXPECT_EQ(Asked["rack-2"]["versions"], nlohmann::json::parse(R"({"main": "2.1.0", "cop": 12})"));
  EXPECT_EQ(Asked["rack-7"]["outcome"], "failed");
  EXPECT_EQ(Asked["rack-7"]["versions"], nullptr);

  const TFwuRun Send = RunFwuForTest({"send", Package.Path.string(), "--json", "--ftp-port", Port(Rack.FtpPort()),
                                      "rack-7", "rack-2"}, nullptr, std::nullopt, Names.LookUp());
  EXPECT_EQ(Send.Status, 1);
  auto Sent = ByHost(Send.Out);
  EXPECT_EQ(Sent["rack-2"]["outcome"], "done");
  EXPECT_EQ(Sent["rack-7"]["step"], "connect");
  // The error names the device as it was given, rack-7, while the detail below names the address
  // really tried, 127.0.0.161.
  EXPECT_EQ(Sent["rack-7"]["error"], "Cannot reach the device at rack-7 on FTP port " + Port(Rack.FtpPort()) +
                                         ": check the address, that the device is on and that this PC is in its "
                                         "subnet.");
  EXPECT_EQ(Sent["rack-7"]["detail"], "Cannot connect to 127.0.0.161 port " + Port(Rack.FtpPort()) + ": " +
                                          SystemText(asio::error::connection_refused));
  // rack-2's upload alone reached the device at 127.0.0.162.
  EXPECT_EQ(Rack.WaitForLines(1, 60s), std::vector<std::string>{"zarno.bin: 3008 bytes, good"});
  // Two runs with two names each make four look-ups, in the order of the arguments. A second
  // look-up within a run, for instance at the connect, would show as a further entry.
  EXPECT_EQ(Names.Asked(), (std::vector<std::string>{"rack-7", "rack-2", "rack-7", "rack-2"}));
}

// A name the look-up does not find is that device's failure, in the words of
// the client that would have used it; the other devices go on.
TEST_F(FwuDevices, ANameNotFoundFailsAloneAndTheOthersGoOn)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, 164, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "ghost.fwu", 3000);
  TNameTable Names(TNameTable::TKnown{{"rack-4", {{127, 0, 0, 164}}}});
  // Taken from the system at run time, since the wording of this error differs between systems.
  const std::string NotFound = SystemText(asio::error::host_not_found);
  const std::string Check = ": check the address, that the device is on and that this PC is in its subnet.";

  const TFwuRun Versions = RunFwuForTest({"versions", "--json", "--udp-port", Port(Rack.UdpPort()), "ghost",
                                          "rack-4"}, nullptr, std::nullopt, Names.LookUp());
  EXPECT_EQ(Versions.Status, 1);
  auto Asked = ByHost(Versions.Out);
  EXPECT_EQ(Asked["rack-4"]["outcome"], "done");
  EXPECT_EQ(Asked["ghost"]["step"], "versions");
  EXPECT_EQ(Asked["ghost"]["error"], "Cannot ask ghost for its versions on UDP port " + Port(Rack.UdpPort()) + Check);
  // For the versions the detail is the system's text alone. The upload below puts a sentence with
  // the name before it, and its failure belongs to the connect step instead of the versions step.
  EXPECT_EQ(Asked["ghost"]["detail"], NotFound);

  const TFwuRun Send = RunFwuForTest({"send", Package.Path.string(), "--json", "--ftp-port", Port(Rack.FtpPort()),
                                      "ghost", "rack-4"}, nullptr, std::nullopt, Names.LookUp());
  EXPECT_EQ(Send.Status, 1);
  auto Sent = ByHost(Send.Out);
  EXPECT_EQ(Sent["rack-4"]["outcome"], "done");
  EXPECT_EQ(Sent["ghost"]["step"], "connect");
  EXPECT_EQ(Sent["ghost"]["error"], "Cannot reach the device at ghost on FTP port " + Port(Rack.FtpPort()) + Check);
  EXPECT_EQ(Sent["ghost"]["detail"], "Cannot find the device \"ghost\": " + NotFound);
  // One line for two runs: asking for the versions stores nothing, and the send stores one image
  // on the device that was found.
  EXPECT_EQ(Rack.WaitForLines(1, 60s), std::vector<std::string>{"zarno.bin: 3008 bytes, good"});
}

// One package that must be refused. Make prepares the file and returns its path, which need not
// exist; Error gets that path, because some texts quote it, and returns the sentence without the
// program's name before it or the line end after it.
struct TRefusal {
  const char* Name;
  std::function<std::filesystem::path(const TTempFolder&)> Make;
  std::function<std::string(const std::filesystem::path&)> Error;
};

class FwuRefusedPackage : public testing::TestWithParam<TRefusal> {};

// The window's own texts; no device hears anything.
TEST_P(FwuRefusedPackage, SendsNothingAndEndsWithTwo)
{
  TTempFolder Folder;
  const std::filesystem::path Package = GetParam().Make(Folder);
  // Port 0 lets the system choose a free port, which Port() then gives for the arguments. The
  // server is there only to notice a connection that must not come.
  TDeviceFtpServer Device({}, 0, asio::ip::make_address_v4("127.0.0.141"));
  const TFwuRun Run =
      RunFwuForTest({"send", Package.string(), "--json", "--ftp-port", Port(Device.Port()), "127.0.0.141"});
  EXPECT_EQ(Run.Status, 2);
  // Even with --json the refusal goes to standard error alone, so a reader of the report gets no
  // line at all instead of one that is no result.
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(Run.Err, "zarno-fwu: " + GetParam().Error(Package) + "\n");
  // The run has already ended, so there is nothing to wait for and 0 ms is enough.
  EXPECT_FALSE(Device.WaitForConnections(1, 0ms));
}

INSTANTIATE_TEST_SUITE_P(
    Packages, FwuRefusedPackage,
    testing::Values(
        TRefusal{"OtherKey",
                 [](const TTempFolder& F) {
                   std::vector<std::uint8_t> Bytes = ReadBytes(WriteTestPackage(F / "p.fwu", 1000).Path);
                   // One flipped bit leaves the length as it was, so the file passes the length
                   // check and fails at the checksum.
                   Bytes[0] ^= 1;  // as if enciphered with another key: the checksum fails
                   WriteBytes(F / "p.fwu", Bytes);
                   return F / "p.fwu";
                 },
                 [](const auto&) { return std::string("Corrupted binfile: CRC mismatch."); }},
        TRefusal{"TooShort",
                 [](const TTempFolder& F) {
                   WriteBytes(F / "p.fwu", std::vector<std::uint8_t>(20, 0));
                   return F / "p.fwu";
                 },
                 [](const auto&) { return std::string("Corrupted binfile: file too short."); }},
        TRefusal{"NoFirmware", [](const TTempFolder& F) { return WriteTestPackage(F / "p.fwu", 0).Path; },
                 [](const auto&) { return std::string("Empty binfile: the package holds no firmware."); }},
        TRefusal{"Missing", [](const TTempFolder& F) { return F / "none.fwu"; },
                 [](const std::filesystem::path& P) {
                   return "Cannot open file \"" + P.string() + "\". " + NoSuchFileText();
                 }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The stop while two devices keep the connection waiting for their greeting,
// two uploads wait for their data connection and two devices still wait for
// their turn: each device is reported cancelled at once.
TEST(FwuStop, TheStopCutsEveryDeviceAndReportsEachCancelled)
{
  TTempFolder Folder;
  const TTestPackage Package = WriteTestPackage(Folder / "stop.fwu", 1000);
  TStalledDevices Stalled(6, 2, 151);
  const auto& Devices = Stalled.Devices;
  const auto& Hosts = Stalled.Hosts;
  // Four jobs for six devices: the first four take every place and hold it, so the last two cannot
  // start. The timeouts of a minute keep the waits from ending by themselves before the stop is
  // asked for.
  std::vector<std::string> Arguments{"send", Package.Path.string(), "--json", "--jobs", "4", "--ftp-port",
                                     Port(Stalled.Port()), "--reply-timeout-ms", "60000", "--data-timeout-ms",
                                     "60000"};
  Arguments.insert(Arguments.end(), Hosts.begin(), Hosts.end());

  TCancel Cancel;
  // The run needs a thread of its own, as the test must watch the devices meanwhile. Cancel and
  // Arguments are used by reference and are declared before Run, whose destructor waits for the
  // thread, so they stay valid even when an ASSERT leaves the test early.
  auto Run = std::async(std::launch::async, [&] { return RunFwuForTest(Arguments, &Cancel); });
  // The stop may come only when the devices are where the test wants them: two connected without a
  // greeting, two past STOR without a data connection. Sooner, the steps reported below would
  // depend on timing.
  for (int Device = 0; Device < 2; ++Device)
    ASSERT_TRUE(Devices[Device]->WaitForConnections(1, 60s)) << Device;
  for (int Device = 2; Device < 4; ++Device)
    ASSERT_TRUE(Devices[Device]->WaitForCommand("STOR", 60s)) << Device;
  Cancel.Request();
  ASSERT_EQ(Run.wait_for(60s), std::future_status::ready);
  const TFwuRun Result = Run.get();
  // 130 is the shell's convention for a program ended by Ctrl+C: 128 plus 2, the number of SIGINT.
  EXPECT_EQ(Result.Status, 130);
  auto Results = ByHost(Result.Out);
  ASSERT_EQ(Results.size(), 6u);
  // Steps by device number. The last two never began, yet they are reported with connect, the
  // first step of an upload.
  const char* Steps[] = {"connect", "connect", "upload", "upload", "connect", "connect"};
  for (int Device = 0; Device < 6; ++Device) {
    const nlohmann::json& Line = Results[Hosts[Device]];
    EXPECT_EQ(Line["outcome"], "cancelled") << Line;
    EXPECT_EQ(Line["step"], Steps[Device]) << Line;
    EXPECT_EQ(Line["error"], "Cancelled.");
  }
  // A cancelled result is not enough: the device must also see its session end, which shows that
  // the program did not leave the connection open.
  for (int Device = 0; Device < 2; ++Device)
    EXPECT_TRUE(Devices[Device]->WaitForSessions(1, 60s)) << "the connection of device " << Device << " is closed";
  for (int Device = 4; Device < 6; ++Device)
    EXPECT_FALSE(Devices[Device]->WaitForConnections(1, 0ms)) << "device " << Device << " was never reached";
}

// The stop while the names are looked up: the names still to look up are
// left, and every device is reported cancelled.
TEST(FwuStop, TheStopEndsTheLookUpsAndReportsEachDeviceCancelled)
{
  TCancel Cancel;
  std::vector<std::string> Asked;
  // The look-up itself asks for the stop, so it comes at a known moment: during the first name,
  // with the second still to look up.
  const TFwuRun Run = RunFwuForTest({"versions", "--json", "rack-1", "rack-2"}, &Cancel, std::nullopt,
                                    [&](const std::string& Name) {
                                      Asked.push_back(Name);
                                      Cancel.Request();
                                      // The type matters: inside the braces below an int that is
                                      // not a constant would be a narrowing conversion and would
                                      // not compile.
                                      const std::uint8_t Last = Name == "rack-1" ? 171 : 172;
                                      return std::vector<TIPv4Octets>{{127, 0, 0, Last}};
                                    });
  EXPECT_EQ(Run.Status, 130);
  // rack-1 did get its address, but the stop is seen before rack-2 is looked up. Both are still
  // reported, so a stopped run accounts for every device given.
  EXPECT_EQ(Asked, std::vector<std::string>{"rack-1"});
  auto Results = ByHost(Run.Out);
  ASSERT_EQ(Results.size(), 2u);
  for (const char* Host : {"rack-1", "rack-2"})
    EXPECT_EQ(Results[Host]["outcome"], "cancelled") << Host;
}

// The stop that comes as a device's work begins its connect, after it last
// looked at the flag: the cut holds for the connect to come, and the device
// is never reached.
TEST(FwuStop, AStopJustBeforeTheConnectStillStopsIt)
{
  TDeviceFtpServer Device(TFtpServerScript{}, 0, asio::ip::make_address_v4("127.0.0.141"));
  // The content does not matter, as no byte of it may be sent. A plain buffer does without a
  // package file.
  const std::vector<std::uint8_t> Bytes(1000, 0x5A);
  TImageReader Image(Bytes);
  TUploadSettings Settings;
  Settings.Port = Device.Port();
  Settings.User = ZarnoBuildSettings::FtpUser;
  Settings.Password = ZarnoBuildSettings::FtpPassword;
  TCancel Cancel;
  // UploadImage is called directly because its step callback is the one place where the stop can
  // be set at the exact moment between the announcement of the connect and the connect itself. The
  // callback runs within the upload, so no second thread and no timing are involved.
  const TDeviceResult Result =
      UploadImage({"127.0.0.141", TIPv4Octets{127, 0, 0, 141}, {}}, Settings,
                  *FindPackageType(PackageKindMain, PackageVariantZarno), Image, Cancel, [&](TStep Step) {
                    if (Step == TStep::Connect)
                      Cancel.Request();
                  });
  EXPECT_EQ(Result.Outcome, TOutcome::Cancelled);
  // The step stays at connect: the stop is reported for the step that had just been announced,
  // although the connect was never made.
  EXPECT_EQ(Result.Step, TStep::Connect);
  EXPECT_EQ(Result.Error, "Cancelled.");
  EXPECT_FALSE(Device.WaitForConnections(1, 0ms)) << "the device was reached";
}

}  // namespace
