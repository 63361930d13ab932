// The live display on a terminal: lines redrawn in place, lasting lines for
// devices that ended, a block that keeps to the screen, the table at the end.
#include "stream/UImageReader.h"
#include "cli/report/UTerminalReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using testing::HasSubstr;
using testing::StartsWith;

struct TFixture {
  explicit TFixture(std::size_t Devices, TTerminalSize Size = {80, 24})
  {
    std::vector<std::string> Hosts;
    std::vector<const TStream*> Progress;
    for (std::size_t Device = 0; Device < Devices; ++Device) {
      Hosts.push_back(Device == 1 ? "10.0.0.22" : "10.0.0." + std::to_string(Device + 1));
      Readers.push_back(std::make_unique<TImageReader>(Image));
      Progress.push_back(Readers.back().get());
    }
    Report = std::make_unique<TTerminalReport>(Out, Hosts, Progress, Size);
  }
  // What the report wrote since the last call.
  std::string Written()
  {
    const std::string Text = Out.str();
    Out.str("");
    return Text;
  }

  std::vector<std::uint8_t> Image = std::vector<std::uint8_t>(2048);
  std::vector<std::unique_ptr<TImageReader>> Readers;
  std::ostringstream Out;
  std::unique_ptr<TTerminalReport> Report;
};

TEST(TerminalReport, RedrawsTheLiveLinesInPlaceUnderTheLinesOfEndedDevices)
{
  TFixture F(3);
  F.Report->StepBegun(0, TStep::Upload);
  F.Readers[0]->SetPosition(1024);
  F.Report->StepBegun(1, TStep::Connect);
  F.Report->Tick();
  const std::string First = F.Written();
  EXPECT_THAT(First, StartsWith("  10.0.0.1   50%  1.0 KiB of 2.0 KiB  "));
  EXPECT_THAT(First, HasSubstr(" MiB/s\n  10.0.0.22  connecting\n"));

  TDeviceResult Failed;
  Failed.Host = "10.0.0.22";
  Failed.Error = "The device refused the login.";
  F.Report->Finished(1, Failed);
  F.Readers[0]->SetPosition(2048);
  F.Report->Tick();
  // Up over the two live lines, erase, the lasting line, then the one device still at work.
  EXPECT_EQ(F.Written(), "\x1b[2A\r\x1b[J  10.0.0.22  failed at connect: The device refused the login.\n"
                         "  10.0.0.1   100%  2.0 KiB  waiting for the device to confirm\n");

  TDeviceResult Done;
  Done.Host = "10.0.0.1";
  Done.Step = TStep::Upload;
  Done.Outcome = TOutcome::Done;
  Done.Bytes = 2048;
  Done.Seconds = 0.5;
  F.Report->Finished(0, Done);
  TDeviceResult Cancelled;
  Cancelled.Host = "10.0.0.3";
  Cancelled.Outcome = TOutcome::Cancelled;
  Cancelled.Error = "Cancelled.";
  F.Report->Finished(2, Cancelled);
  F.Report->End({Done, Failed, Cancelled});
  EXPECT_EQ(F.Written(),
            "\x1b[1A\r\x1b[J  10.0.0.1   done, 2.0 KiB in 0.50 s (0.0 MiB/s)\n"
            "  10.0.0.3   cancelled at connect\n"
            "\n"
            "HOST       OUTCOME    STEP     BYTES  TIME    RATE       ERROR\n"
            "10.0.0.1   done       upload   2048   0.50 s  0.0 MiB/s\n"
            "10.0.0.22  failed     connect  0      0.00 s  -          The device refused the login.\n"
            "10.0.0.3   cancelled  connect  0      0.00 s  -          Cancelled.\n"
            "3 devices: 1 done, 1 failed, 1 cancelled.\n");
}

// Lines that scrolled off the top could not be reached to redraw them.
TEST(TerminalReport, KeepsTheLiveBlockOnTheScreen)
{
  TFixture F(5, {40, 5});
  for (std::size_t Device = 0; Device < 5; ++Device)
    F.Report->StepBegun(Device, TStep::Connect);
  F.Report->Tick();
  EXPECT_EQ(F.Written(), "  10.0.0.1   connecting\n  10.0.0.22  connecting\n  ... and 3 more at work\n");
}

}  // namespace

namespace {

// A try that failed leaves a lasting line; the device drops out of the live
// block until its next try begins, and its result says how many it took.
TEST(TerminalReport, AFailedTryIsALastingLineAndTheResultCountsTheTries)
{
  TFixture F(2);
  F.Report->StepBegun(0, TStep::Connect);
  F.Report->StepBegun(1, TStep::Connect);
  F.Report->Tick();
  F.Written();

  TDeviceResult Failed;
  Failed.Host = "10.0.0.1";
  Failed.Error = "Cannot reach the device.";
  F.Report->Retrying(0, Failed, 2, 3);
  F.Report->Tick();
  EXPECT_EQ(F.Written(), "\x1b[2A\r\x1b[J  10.0.0.1   try 1 of 3 failed at connect: Cannot reach the device.; trying "
                         "again\n  10.0.0.22  connecting\n");

  F.Report->StepBegun(0, TStep::Connect);
  TDeviceResult Done;
  Done.Host = "10.0.0.1";
  Done.Outcome = TOutcome::Done;
  Done.Step = TStep::Upload;
  Done.Bytes = 2048;
  Done.Seconds = 1;
  Done.Tries = 2;
  F.Report->Finished(0, Done);
  F.Report->Tick();
  EXPECT_THAT(F.Written(), HasSubstr("  10.0.0.1   done, 2.0 KiB in 1.00 s (0.0 MiB/s), after 2 tries\n"));
}

}  // namespace
