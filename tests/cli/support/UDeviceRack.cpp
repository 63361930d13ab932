/*
 * Starts groups of simulated devices on neighbouring loopback addresses that share ports. The
 * first of a group starts on port 0 and the port it received is handed to those after it, so the
 * order of starting matters. In the rack, upload lines from the simulators gather in one list
 * under a mutex, and a test waits for them through a condition variable.
 */
#include "tests/cli/support/UDeviceRack.h"

#include <ZarnoBuildSettings.h>

#include <gtest/gtest.h>

#include <asio.hpp>

#include <stdexcept>
#include <unistd.h>

TDeviceRack::TDeviceRack(int Count, int First, const std::filesystem::path& Folder, TAdjust Adjust)
    : FFirst(First), FFolder(Folder)
{
  // Another program may hold the ports the first device got on another
  // address of the rack: then the rack starts again on new ports.
  for (int Attempt = 1;; ++Attempt) {
    try {
      Start(Count, Adjust);
      return;
    } catch (const std::runtime_error&) {
      // Destroys the devices already started; the zero ports then make the first device ask the
      // system for new ones.
      FDevices.clear();
      FUdpPort = FFtpPort = 0;
      if (Attempt == 5)
        throw;
    }
  }
}

void TDeviceRack::Start(int Count, const TAdjust& Adjust)
{
  for (int Device = 0; Device < Count; ++Device) {
    TSimulatorOptions Options;
    Options.Address = Host(Device);
    Options.UdpPort = FUdpPort;
    Options.FtpPort = FFtpPort;
    Options.StoreFolder = StoreFolder(Device).string();
    // Runs after the defaults are set, so it can override the address, ports and folder.
    if (Adjust)
      Adjust(Device, Options);
    FDevices.push_back(std::make_unique<TDeviceSimulator>(
        Options, ZarnoBuildSettings::FtpUser, ZarnoBuildSettings::FtpPassword, [this](const std::string& Line) {
          std::lock_guard Lock(FMutex);
          FLines.push_back(Line);
          FChanged.notify_all();
        }));
    if (Device == 0) {
      FUdpPort = FDevices[0]->UdpPort();
      FFtpPort = FDevices[0]->FtpPort();
    }
  }
}

std::filesystem::path TDeviceRack::StoreFolder(int Device) const { return FFolder / ("device-" + Host(Device)); }

std::vector<std::string> TDeviceRack::WaitForLines(std::size_t Count, std::chrono::milliseconds Timeout)
{
  std::unique_lock Lock(FMutex);
  // On timeout the lines so far are returned, so there may be fewer than Count.
  FChanged.wait_for(Lock, Timeout, [&] { return FLines.size() >= Count; });
  return FLines;
}


TStalledDevices::TStalledDevices(int Count, int Silent, int First)
{
  using namespace std::chrono_literals;
  for (int Device = 0; Device < Count; ++Device) {
    TFtpServerScript Script;
    if (Device < Silent) {
      Script.Greeting.clear();
    } else {
      Script.OpenDataConnection = false;
      Script.FinalReplyDelay = 60s;
    }
    Hosts.push_back("127.0.0." + std::to_string(First + Device));
    // Port() reads the first server, so it can be called only once that one exists; device 0
    // passes 0 instead.
    Devices.push_back(std::make_unique<TDeviceFtpServer>(Script, Device == 0 ? 0 : Port(),
                                                         asio::ip::make_address_v4(Hosts.back())));
  }
}
