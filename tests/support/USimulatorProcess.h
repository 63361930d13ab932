// The device simulator program as a child process on 127.0.0.1, on ports it
// chooses itself and with a store folder of its own.
#pragma once

#include "tests/support/UChildProcess.h"
#include "tests/support/UTempFolder.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TSimulatorProcess {
public:
  // Starts the simulator with Options added and waits until both of its
  // ports listen; raises std::runtime_error with its error output if it
  // ends or takes longer than 60 s.
  explicit TSimulatorProcess(const std::vector<std::string>& Options = {});

  std::uint16_t UdpPort() const { return FUdpPort; }
  std::uint16_t FtpPort() const { return FFtpPort; }
  // The folder where it stores the uploaded images, and one of them.
  std::string StoreFolder() const { return FFolder.File("store"); }
  std::vector<std::uint8_t> Stored(const std::string& Name) const { return FFolder.Read("store/" + Name); }

  // The lines printed after the start-up line; waits up to Timeout for at
  // least Count of them.
  std::vector<std::string> WaitForLines(std::size_t Count,
                                        std::chrono::milliseconds Timeout = std::chrono::minutes(1));
  bool Running() const { return FProcess->Running(); }
  // Asks the simulator to stop as Ctrl+C does and waits for it: its exit
  // code, or -1 when it crashed or did not stop within a minute.
  int Stop();

  static std::string Program();

private:
  TTempFolder FFolder;
  std::optional<TChildProcess> FProcess;
  std::uint16_t FUdpPort = 0;
  std::uint16_t FFtpPort = 0;
};
