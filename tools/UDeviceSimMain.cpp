// zarno-device-sim: a Zarno device on this PC, for trying the updater
// without hardware. Prints one line per upload; nothing secret.
#include "package/UZarnoCRC32.h"
#include "tools/UDeviceSimulator.h"

#include <ZarnoBuildSettings.h>

#include <asio.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace {

// Written under another name and renamed, so a script that waits for the
// file never reads half of it.
void WriteReadyFile(const std::string& Name, std::uint16_t UdpPort, std::uint16_t FtpPort)
{
  const std::string Part = Name + ".part";
  {
    std::ofstream Out(Part, std::ios::trunc);
    Out << "udp " << UdpPort << "\nftp " << FtpPort << "\n";
    if (!Out.flush())
      throw std::runtime_error("cannot write the ready file " + Part + ".");
  }
  std::filesystem::rename(Part, Name);
}

}  // namespace

int main(int argc, char** argv)
{
  TSimulatorOptions Options;
  try {
    Options = ParseSimulatorOptions({argv + 1, argv + argc});
  } catch (const std::invalid_argument& Error) {
    std::fprintf(stderr, "zarno-device-sim: %s\n%s", Error.what(), SimulatorUsage);
    return 2;
  }
  if (Options.Help) {
    std::fputs(SimulatorUsage, stdout);
    return 0;
  }

  InitCRC32Table();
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
    TDeviceSimulator Simulator(Options, ZarnoBuildSettings::FtpUser, ZarnoBuildSettings::FtpPassword, Print);
    Print("Zarno device simulator on " + Options.Address + ": versions on UDP port " +
          std::to_string(Simulator.UdpPort()) + ", FTP on TCP port " + std::to_string(Simulator.FtpPort()) +
          "; images go to " + std::filesystem::absolute(Options.StoreFolder).string() + ". Ctrl+C stops it.");
    if (!Options.ReadyFile.empty())
      WriteReadyFile(Options.ReadyFile, Simulator.UdpPort(), Simulator.FtpPort());
    Stop.async_wait([](const asio::error_code&, int) {});
    Signals.run();
    Print("Stopped.");
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "zarno-device-sim: %s\n", Error.what());
    return 1;
  }
  return 0;
}
