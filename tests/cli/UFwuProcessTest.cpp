// zarno-fwu as the technician runs it, a process of its own: a rack from a
// hosts file against the simulator program, and Ctrl+C in the middle of a
// send to many devices.
#include "device/UDeviceFtpServer.h"
#include "tests/cli/UChildProcess.h"
#include "tests/cli/UDeviceRack.h"
#include "tests/cli/UTestPackage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// The simulator program on one loopback address, on the ports given (0: the
// system chooses, for the first device of a rack), until the test ends.
class TSimulatorProgram {
public:
  TSimulatorProgram(const TTestFolder& Folder, const std::string& Address, std::uint16_t UdpPort,
                    std::uint16_t FtpPort)
      : FReady(Folder / ("ready-" + Address)), FStore(Folder / ("store-" + Address)),
        FProcess(ZARNO_DEVICE_SIM,
                 {"--address", Address, "--udp-port", std::to_string(UdpPort), "--ftp-port", std::to_string(FtpPort),
                  "--store", FStore.string(), "--ready-file", FReady.string()},
                 Folder.Path())
  {
    // The ready file is written once both ports listen.
    const auto Deadline = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(FReady)) {
      if (FProcess.Wait(0ms) || std::chrono::steady_clock::now() > Deadline)
        throw std::runtime_error("the simulator did not start: " + FProcess.Err());
      std::this_thread::sleep_for(5ms);
    }
    std::ifstream In(FReady);
    std::string Name;
    In >> Name >> UdpPort >> Name >> FtpPort;
    FUdpPort = UdpPort;
    FFtpPort = FtpPort;
  }
  ~TSimulatorProgram()
  {
    FProcess.Signal(SIGINT);
    FProcess.Wait(60s);
  }

  std::uint16_t UdpPort() const { return FUdpPort; }
  std::uint16_t FtpPort() const { return FFtpPort; }
  const std::filesystem::path& Store() const { return FStore; }

private:
  std::filesystem::path FReady;
  std::filesystem::path FStore;
  TChildProcess FProcess;
  std::uint16_t FUdpPort = 0;
  std::uint16_t FFtpPort = 0;
};

int ExitStatus(const std::optional<int>& Status)
{
  return Status && WIFEXITED(*Status) ? WEXITSTATUS(*Status) : -1;
}

TEST(FwuProgram, UpdatesARackFromAHostsFileOfSimulators)
{
  TTestFolder Folder("fwu-program");
  std::vector<std::unique_ptr<TSimulatorProgram>> Rack;
  Rack.push_back(std::make_unique<TSimulatorProgram>(Folder, "127.0.0.161", 0, 0));
  for (const char* Address : {"127.0.0.162", "127.0.0.163"})
    Rack.push_back(std::make_unique<TSimulatorProgram>(Folder, Address, Rack[0]->UdpPort(), Rack[0]->FtpPort()));
  std::ofstream(Folder / "rack.txt") << "# rack 4, top to bottom\n127.0.0.161\n127.0.0.162\n\n127.0.0.163  # spare\n";
  const TTestPackage Package = WriteTestPackage(Folder / "rack.fwu", 70000, 1, 0, "13");

  TChildProcess Versions(ZARNO_FWU,
                         {"versions", "--hosts", (Folder / "rack.txt").string(), "--udp-port",
                          std::to_string(Rack[0]->UdpPort())},
                         Folder.Path());
  EXPECT_EQ(ExitStatus(Versions.Wait(60s)), 0) << Versions.Err();
  for (const char* Address : {"127.0.0.161", "127.0.0.162", "127.0.0.163"})
    EXPECT_THAT(Versions.Out(), HasSubstr(std::string(Address) + ": main firmware 2.1.0, co-processor 12\n"));

  TChildProcess Send(ZARNO_FWU,
                     {"send", Package.Path.string(), "--hosts", (Folder / "rack.txt").string(), "--ftp-port",
                      std::to_string(Rack[0]->FtpPort())},
                     Folder.Path());
  EXPECT_EQ(ExitStatus(Send.Wait(60s)), 0) << Send.Err();
  EXPECT_THAT(Send.Out(), HasSubstr("3 devices: 3 done.\n"));
  EXPECT_EQ(Send.Err(), "");
  for (const auto& Device : Rack)
    EXPECT_EQ(ReadBytes(Device->Store() / "image.cop"), Package.Body);
}

// Four devices keep the connection waiting for their greeting, four uploads
// wait for their data connection. Ctrl+C ends the program at once, by the
// signal, as a shell expects; every device is reported cancelled.
TEST(FwuProgram, CtrlCEndsAManyDeviceSendWithinASecond)
{
  TTestFolder Folder("fwu-ctrl-c");
  const TTestPackage Package = WriteTestPackage(Folder / "stop.fwu", 1000);
  std::vector<std::unique_ptr<TDeviceFtpServer>> Devices;
  std::vector<std::string> Arguments;
  for (int Device = 0; Device < 8; ++Device) {
    TFtpServerScript Script;
    if (Device < 4) {
      Script.Greeting.clear();
    } else {
      Script.OpenDataConnection = false;
      Script.FinalReplyDelay = 60s;
    }
    const std::string Host = "127.0.0." + std::to_string(171 + Device);
    Devices.push_back(std::make_unique<TDeviceFtpServer>(Script, Device == 0 ? 0 : Devices[0]->Port(),
                                                         asio::ip::make_address_v4(Host)));
    Arguments.push_back(Host);
  }
  Arguments.insert(Arguments.begin(), {"send", Package.Path.string(), "--ftp-port", std::to_string(Devices[0]->Port()),
                                       "--reply-timeout-ms", "60000", "--data-timeout-ms", "60000"});
  TChildProcess Fwu(ZARNO_FWU, Arguments, Folder.Path());
  for (int Device = 0; Device < 4; ++Device)
    ASSERT_TRUE(Devices[Device]->WaitForConnections(1, 60s)) << Device;
  for (int Device = 4; Device < 8; ++Device)
    ASSERT_TRUE(Devices[Device]->WaitForCommand("STOR", 60s)) << Device;

  Fwu.Signal(SIGINT);
  const std::optional<int> Status = Fwu.Wait(1000ms);
  ASSERT_TRUE(Status) << "still running a second after Ctrl+C";
  EXPECT_TRUE(WIFSIGNALED(*Status) && WTERMSIG(*Status) == SIGINT) << "status " << *Status;
  std::istringstream Out(Fwu.Out());
  int Cancelled = 0;
  for (std::string Line; std::getline(Out, Line);)
    Cancelled += Line.find(": cancelled at ") != std::string::npos;
  EXPECT_EQ(Cancelled, 8) << Fwu.Out();
  EXPECT_THAT(Fwu.Out(), HasSubstr("8 devices: 8 cancelled.\n"));
  for (int Device = 0; Device < 4; ++Device)
    EXPECT_TRUE(Devices[Device]->WaitForSessions(1, 60s)) << "the connection of device " << Device << " is closed";
}

}  // namespace
