// zarno-fwu as the technician runs it, a process of its own: a rack from a
// hosts file against the simulator program, and Ctrl+C in the middle of a
// send to many devices.
#include "tests/cli/support/UDeviceRack.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/USimulatorProcess.h"
#include "tests/support/UTempFolder.h"
#include "tests/support/UUnderWine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// The simulator program on one loopback address, on the ports of the first
// device of the rack (the first chooses its own).
std::unique_ptr<TSimulatorProcess> Simulator(const std::string& Address, const TSimulatorProcess* First = nullptr)
{
  std::vector<std::string> Options{"--address", Address};
  if (First)
    Options.insert(Options.end(), {"--udp-port", std::to_string(First->UdpPort()), "--ftp-port",
                                   std::to_string(First->FtpPort())});
  return std::make_unique<TSimulatorProcess>(Options);
}

TEST(FwuProgram, UpdatesARackFromAHostsFileOfSimulators)
{
  if (UnderWine())
    GTEST_SKIP() << "Wine cannot give simulators loopback addresses of their own";
  TTempFolder Folder;
  std::vector<std::unique_ptr<TSimulatorProcess>> Rack;
  Rack.push_back(Simulator("127.0.0.161"));
  for (const char* Address : {"127.0.0.162", "127.0.0.163"})
    Rack.push_back(Simulator(Address, Rack[0].get()));
  const std::string Hosts = "# rack 4, top to bottom\n127.0.0.161\n127.0.0.162\n\n127.0.0.163  # spare\n";
  Folder.Write("rack.txt", {Hosts.begin(), Hosts.end()});
  const TTestPackage Package = WriteTestPackage(Folder / "rack.fwu", 70000, 1, 0, "13");

  TChildProcess Versions(ZARNO_FWU, {"versions", "--hosts", Folder.File("rack.txt"), "--udp-port",
                                     std::to_string(Rack[0]->UdpPort())});
  EXPECT_EQ(Versions.Wait(60s), 0) << Versions.ErrorOutput();
  for (const char* Address : {"127.0.0.161", "127.0.0.162", "127.0.0.163"})
    EXPECT_THAT(Versions.Output(), HasSubstr(std::string(Address) + ": main firmware 2.1.0, co-processor 12\n"));

  TChildProcess Send(ZARNO_FWU, {"send", Utf8Path(Package.Path), "--hosts", Folder.File("rack.txt"), "--ftp-port",
                                 std::to_string(Rack[0]->FtpPort())});
  EXPECT_EQ(Send.Wait(60s), 0) << Send.ErrorOutput();
  EXPECT_THAT(Send.Output(), HasSubstr("3 devices: 3 done.\n"));
  EXPECT_EQ(Send.ErrorOutput(), "");
  for (const auto& Device : Rack)
    EXPECT_EQ(Device->Stored("image.cop"), Package.Body);
}

// Four devices keep the connection waiting for their greeting, four uploads
// wait for their data connection. Ctrl+C ends the program at once, by the
// signal, as a shell expects; every device is reported cancelled.
TEST(FwuProgram, CtrlCEndsAManyDeviceSendWithinASecond)
{
  TTempFolder Folder;
  const TTestPackage Package = WriteTestPackage(Folder / "stop.fwu", 1000);
  TStalledDevices Stalled(8, 4, 171);
  const auto& Devices = Stalled.Devices;
  std::vector<std::string> Arguments{"send", Utf8Path(Package.Path), "--ftp-port", std::to_string(Stalled.Port()),
                                     "--reply-timeout-ms", "60000", "--data-timeout-ms", "60000"};
  Arguments.insert(Arguments.end(), Stalled.Hosts.begin(), Stalled.Hosts.end());
  TChildProcess Fwu(ZARNO_FWU, Arguments);
  for (int Device = 0; Device < 4; ++Device)
    ASSERT_TRUE(Devices[Device]->WaitForConnections(1, 60s)) << Device;
  for (int Device = 4; Device < 8; ++Device)
    ASSERT_TRUE(Devices[Device]->WaitForCommand("STOR", 60s)) << Device;

  Fwu.Interrupt();
  const std::optional<int> Status = Fwu.Wait(1000ms);
  ASSERT_TRUE(Status) << "still running a second after Ctrl+C";
  EXPECT_EQ(*Status, TChildProcess::InterruptedExitCode()) << "not ended by Ctrl+C";
  std::istringstream Out(Fwu.Output());
  int Cancelled = 0;
  for (std::string Line; std::getline(Out, Line);)
    Cancelled += Line.find(": cancelled at ") != std::string::npos;
  EXPECT_EQ(Cancelled, 8) << Fwu.Output();
  EXPECT_THAT(Fwu.Output(), HasSubstr("8 devices: 8 cancelled.\n"));
  for (int Device = 0; Device < 4; ++Device)
    EXPECT_TRUE(Devices[Device]->WaitForSessions(1, 60s)) << "the connection of device " << Device << " is closed";
}

// Every way the program can stop while the image is on its way, and a
// transfer that breaks, ends the data connection with a reset, never with
// the end of file that tells a device the image is whole. The simulated
// device stalls after its first bytes, so the cut surely comes mid-send; it
// reports the image incomplete and keeps the good one it had.
struct TCutCase {
  const char* Name;
  std::function<void(TChildProcess&)> Cut;  // empty: the transfer time-out cuts it
  std::vector<std::string> Options;
  bool Signal = false;                      // SIGTERM, which Windows lacks
};

void PrintTo(const TCutCase& C, std::ostream* Os) { *Os << C.Name; }

class FwuProgramCut : public testing::TestWithParam<TCutCase> {
protected:
  // One package for every case: far more than the system's buffers hold.
  static void SetUpTestSuite()
  {
    PackageFolder = std::make_unique<TTempFolder>();
    Package = std::make_unique<TTestPackage>(WriteTestPackage(*PackageFolder / "big.fwu", 16 * 1024 * 1024));
  }
  static void TearDownTestSuite()
  {
    Package.reset();
    PackageFolder.reset();
  }

  static inline std::unique_ptr<TTempFolder> PackageFolder;
  static inline std::unique_ptr<TTestPackage> Package;
};

TEST_P(FwuProgramCut, EndsTheDataConnectionWithAResetAndTheDeviceKeepsItsImage)
{
  const TCutCase& Case = GetParam();
  if (Case.Signal && !TChildProcess::CanTerminate())
    GTEST_SKIP() << "Windows has no SIGTERM";
  // Seen under Wine: neither the cut nor the end of the program reaches the
  // stalled simulated device within a minute (it never reports the upload),
  // so there is no end of the data connection to look at; and were there
  // one, Wine's receive would read its reset as an orderly end. The Windows
  // program's cuts are seen from a Linux device in tests/e2e/UWindowsCuts.sh.
  if (UnderWine())
    GTEST_SKIP() << "under Wine the stalled simulated device in this process never wakes to see the cut";
  constexpr std::int64_t StallAt = 64 * 1024;
  TTempFolder Folder;
  const TTestPackage Good = WriteTestPackage(Folder / "good.fwu", 5000);
  TDeviceRack Rack(1, 1, Folder.Path(), [](int, TSimulatorOptions& Options) { Options.StallDataAfter = StallAt; });
  WriteBytes(Rack.StoreFolder(0) / "zarno.bin", Good.Body);

  std::vector<std::string> Arguments{"send", Utf8Path(Package->Path), Rack.Host(0), "--ftp-port",
                                     std::to_string(Rack.FtpPort())};
  Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
  TChildProcess Fwu(ZARNO_FWU, Arguments);
  if (Case.Cut) {
    const auto Deadline = std::chrono::steady_clock::now() + 60s;
    while (Rack.BytesReceived(0) < StallAt && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(1ms);
    ASSERT_GE(Rack.BytesReceived(0), StallAt) << Fwu.Output() << Fwu.ErrorOutput();
    Case.Cut(Fwu);
  }
  const std::vector<std::string> Lines = Rack.WaitForLines(1, 60s);
  ASSERT_EQ(Lines.size(), 1u) << Fwu.Output() << Fwu.ErrorOutput();
  EXPECT_TRUE(Lines[0].starts_with("zarno.bin: ")) << Lines[0];
  EXPECT_TRUE(Lines[0].ends_with(" bytes, incomplete: the data connection was reset; not kept")) << Lines[0];
  EXPECT_LT(std::stoll(Lines[0].substr(11)), static_cast<long long>(Package->Body.size())) << "cut mid-send";
  EXPECT_EQ(ReadBytes(Rack.StoreFolder(0) / "zarno.bin"), Good.Body) << "the device's image was replaced";
  EXPECT_TRUE(Fwu.Wait(60s)) << "the program still runs";
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, FwuProgramCut,
    testing::Values(TCutCase{"CtrlC", [](TChildProcess& P) { P.Interrupt(); }, {}},
                    TCutCase{"SIGTERM", [](TChildProcess& P) { P.Terminate(); }, {}, true},
                    // The system closes the sockets of a killed program.
                    TCutCase{"SIGKILL", [](TChildProcess& P) { P.Kill(); }, {}},
                    TCutCase{"TransferTimeOut", {}, {"--transfer-timeout-ms", "500"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
