// zarno-fwu as the technician runs it, a process of its own: a rack from a
// hosts file against the simulator program, and Ctrl+C in the middle of a
// send to many devices.
#include "tests/cli/UDeviceRack.h"
#include "tests/cli/UTestPackage.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/USimulatorProcess.h"
#include "tests/support/UTempFolder.h"
#include "tests/support/UUnderWine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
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

}  // namespace
