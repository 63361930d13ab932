/*
 * Runs the simulator with port 0 for both services and learns the real ports from the ready file
 * it writes. The constructor polls for that file in a temporary folder of the object's own, so a
 * test can connect as soon as the object exists. After that WaitForLines follows the output, and
 * Stop interrupts the process and gives its exit code.
 */
#include "tests/support/USimulatorProcess.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

std::string TSimulatorProcess::Program() { return ZARNO_DEVICE_SIM; }

TSimulatorProcess::TSimulatorProcess(const std::vector<std::string>& Options)
{
  const std::string Ready = FFolder.File("ready");
  std::vector<std::string> Arguments{"--udp-port", "0", "--ftp-port", "0", "--store", StoreFolder(),
                                     "--ready-file", Ready};
  Arguments.insert(Arguments.end(), Options.begin(), Options.end());
  FProcess.emplace(Program(), Arguments);
  // The simulator writes the ready file whole, once both ports listen; it is
  // read until it names both, as a file that has just come may not show its
  // bytes at once everywhere (seen once under Wine).
  const auto Deadline = std::chrono::steady_clock::now() + 1min;
  while ((FUdpPort == 0 || FFtpPort == 0) && FProcess->Running() && std::chrono::steady_clock::now() < Deadline) {
    if (std::filesystem::exists(PathFromUtf8(Ready))) {
      const std::vector<std::uint8_t> Text = FFolder.Read("ready");
      std::istringstream Ports(std::string(Text.begin(), Text.end()));
      std::string Name;
      unsigned Port = 0;
      // Reads pairs of a name and a port: "udp 5000" sets FUdpPort, another name sets FFtpPort.
      // While either is still 0 the outer loop reads the file again.
      while (Ports >> Name >> Port)
        (Name == "udp" ? FUdpPort : FFtpPort) = static_cast<std::uint16_t>(Port);
    }
    if (FUdpPort == 0 || FFtpPort == 0)
      std::this_thread::sleep_for(10ms);
  }
  if (FUdpPort == 0 || FFtpPort == 0) {
    const bool Ended = !FProcess->Running();
    if (Ended)
      FProcess->Wait(1min);  // for the whole of its error output
    const std::string Reason = Ended ? FProcess->ErrorOutput() : "no ready file within a minute";
    FProcess.reset();
    throw std::runtime_error("the simulator did not start: " + Reason);
  }
}

std::vector<std::string> TSimulatorProcess::WaitForLines(std::size_t Count, std::chrono::milliseconds Timeout)
{
  const auto Lines = [](const std::string& Output) {
    std::vector<std::string> Result;
    // Only text ended by a newline counts: "a\nb" gives the one line "a".
    for (std::size_t Start = 0, End; (End = Output.find('\n', Start)) != std::string::npos; Start = End + 1)
      Result.push_back(Output.substr(Start, End - Start));
    return Result;
  };
  // One more than Count, for the start-up line that the return drops. After a time-out the lines
  // that did come are returned, so the caller checks their number.
  FProcess->WaitForOutput([&](const std::string& Output) { return Lines(Output).size() >= Count + 1; }, Timeout);
  std::vector<std::string> All = Lines(FProcess->Output());
  return All.empty() ? All : std::vector<std::string>(All.begin() + 1, All.end());
}

int TSimulatorProcess::Stop()
{
  FProcess->Interrupt();
  return FProcess->Wait(1min).value_or(-1);
}
