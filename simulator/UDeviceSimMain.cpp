// zarno-device-sim: a Zarno device on this PC, for trying the updater
// without hardware. Prints one line per upload, and one when an image stalls
// (--stall-after); nothing secret.
#include "simulator/UDeviceSimulator.h"
#include "stream/UReplaceFile.h"

#include <ZarnoBuildSettings.h>

#include <asio.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>

int main(int argc, char** argv)
{
  TSimulatorOptions Options;
  if (const std::optional<int> Status = ParseSimulatorCommandLine({argv + 1, argv + argc}, Options, std::cout, std::cerr))
    return *Status;

  std::mutex OutputLock;
  const auto Print = [&OutputLock](const std::string& Line) {
    std::lock_guard Lock(OutputLock);
    std::printf("%s\n", Line.c_str());
    std::fflush(stdout);
  };

  // Caught from before the servers start: from then on Ctrl+C or a kill
  // ends the simulator in order.
  asio::io_context Signals;
  asio::signal_set Stop(Signals, SIGINT, SIGTERM);
  try {
    TDeviceSimulator Simulator(Options, ZarnoBuildSettings::FtpUser, ZarnoBuildSettings::FtpPassword, Print, Print);
    Print("Zarno device simulator on " + Options.Address + ": versions on UDP port " +
          std::to_string(Simulator.UdpPort()) + ", FTP on TCP port " + std::to_string(Simulator.FtpPort()) +
          "; images go to " + std::filesystem::absolute(Options.StoreFolder).string() + ". Ctrl+C stops it.");
    // A script that waits for the ready file never reads half of it.
    if (!Options.ReadyFile.empty()) {
      const std::string Ports = "udp " + std::to_string(Simulator.UdpPort()) + "\nftp " +
                                std::to_string(Simulator.FtpPort()) + "\n";
      if (const std::string Failure = ReplaceFileContent(Options.ReadyFile, Ports); !Failure.empty())
        throw std::runtime_error("the ready file: " + Failure + ".");
    }
    Stop.async_wait([](const asio::error_code&, int) {});
    Signals.run();
    Print("Stopped.");
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "zarno-device-sim: %s\n", Error.what());
    return 1;
  }
  return 0;
}
