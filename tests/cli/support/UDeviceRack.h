// Simulated devices on consecutive loopback addresses that share one UDP and
// one FTP port, as the devices of a rack share 7000 and 21: the first takes
// ports the system chooses, the others the same ports on their own addresses.
// Each keeps its images in a folder of its own and reports its verdicts.
#pragma once

#include "simulator/UDeviceFtpServer.h"
#include "simulator/UDeviceSimulator.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TDeviceRack {
public:
  using TAdjust = std::function<void(int Device, TSimulatorOptions& Options)>;

  // Count devices from 127.0.0.First on, with the build's FTP login; Adjust
  // may make a device misbehave.
  TDeviceRack(int Count, int First, const std::filesystem::path& Folder, TAdjust Adjust = {});

  std::string Host(int Device) const { return "127.0.0." + std::to_string(FFirst + Device); }
  std::uint16_t UdpPort() const { return FUdpPort; }
  std::uint16_t FtpPort() const { return FFtpPort; }
  std::filesystem::path StoreFolder(int Device) const;
  // Bytes of the latest image a device has had so far.
  std::int64_t BytesReceived(int Device) const { return FDevices[static_cast<std::size_t>(Device)]->BytesReceived(); }

  // The simulator's line per upload ("zarno.bin: 4104 bytes, good"), of all
  // devices; waits up to Timeout for Count of them.
  std::vector<std::string> WaitForLines(std::size_t Count, std::chrono::milliseconds Timeout);

private:
  void Start(int Count, const TAdjust& Adjust);

  int FFirst;
  std::filesystem::path FFolder;
  std::uint16_t FUdpPort = 0;
  std::uint16_t FFtpPort = 0;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::string> FLines;
  std::vector<std::unique_ptr<TDeviceSimulator>> FDevices;
};


// FTP servers on consecutive loopback addresses from 127.0.0.First on, all on
// one port, that keep an upload waiting for good: the first Silent never
// greet, the others never open the data connection.
struct TStalledDevices {
  TStalledDevices(int Count, int Silent, int First);
  std::uint16_t Port() const { return Devices.front()->Port(); }

  std::vector<std::unique_ptr<TDeviceFtpServer>> Devices;
  std::vector<std::string> Hosts;
};
