// zarno-fwu scan as a process: Ctrl+C ends a slow scan at once.
#include "tests/support/UChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// At one datagram a second a /16 would take a day; the stop comes while the
// scan waits between two handshakes.
TEST(FwuScanProgram, CtrlCEndsAScanAtOnce)
{
  TChildProcess Fwu(ZARNO_FWU, {"scan", "127.0.0.0/16", "--rate", "1", "--udp-port", "9"});
  const auto Scanning = [](const std::string& Out) {
    return Out.find("Scanning 65534 addresses") != std::string::npos;
  };
  ASSERT_TRUE(Fwu.WaitForOutput(Scanning, 60s)) << Fwu.Output();
  Fwu.Interrupt();
  const std::optional<int> Status = Fwu.Wait(1000ms);
  ASSERT_TRUE(Status) << "still running a second after Ctrl+C";
  EXPECT_EQ(*Status, TChildProcess::InterruptedExitCode());
}

}  // namespace
