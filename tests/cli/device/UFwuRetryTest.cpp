// zarno-fwu send --retries against scripted devices on loopback: which
// failures get another try and which never do, counted at the device.
#include "cli/device/URetry.h"
#include "cli/report/UJsonSchema.h"
#include "simulator/UDeviceFtpServer.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/UOwnLoopbackAddresses.h"
#include "tests/support/UTempFolder.h"
#include "tests/support/UUnderWine.h"

#include <ZarnoBuildSettings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using testing::HasSubstr;

struct TRetryCase {
  const char* Name;
  std::function<void(TFtpServerScript&)> Change;
  const char* Retries;
  const char* Outcome;
  const char* Step;  // where it ended; "" when done
  int Tries;
  int Stores;  // "STOR" commands the device received
  std::size_t PackageSize = 5000;
  const char* ReplyTimeoutMs = "10000";
};

int CountCommands(const TDeviceFtpServer& Device, const std::string& Verb)
{
  const std::vector<std::string> Log = Device.Log();
  return static_cast<int>(
      std::count_if(Log.begin(), Log.end(), [&](const std::string& Line) { return Line.rfind(Verb, 0) == 0; }));
}

class FwuRetries : public TOwnLoopbackAddresses, public testing::WithParamInterface<TRetryCase> {};

TEST_P(FwuRetries, OnlyANetworkFailureBeforeTheWholeImageIsTriedAgain)
{
  const TRetryCase& Case = GetParam();
  TTempFolder Folder;
  const TTestPackage Package = WriteTestPackage(Folder / "retry.fwu", Case.PackageSize);
  TFtpServerScript Script;
  Script.Login = TFtpServerLogin{ZarnoBuildSettings::FtpUser, ZarnoBuildSettings::FtpPassword};
  Case.Change(Script);
  const std::string Host = "127.0.0.171";
  TDeviceFtpServer Device(Script, 0, asio::ip::make_address_v4(Host));

  const TFwuRun Run = RunFwuForTest({"send", Package.Path.string(), "--json", "--ftp-port",
                                     std::to_string(Device.Port()), "--retries", Case.Retries, "--retry-pause", "0",
                                     "--reply-timeout-ms", Case.ReplyTimeoutMs, Host});
  const std::vector<nlohmann::json> Lines = JsonLines(Run.Out);
  ASSERT_EQ(Lines.size(), 1u) << Run.Out << Run.Err;
  const nlohmann::json& Result = Lines[0];
  EXPECT_EQ(Result["outcome"], Case.Outcome) << Result;
  if (*Case.Step) {
    EXPECT_EQ(Result["step"], Case.Step) << Result;
  }
  EXPECT_EQ(Result["tries"], Case.Tries) << Result;
  EXPECT_EQ(CountCommands(Device, "STOR"), Case.Stores);
  EXPECT_EQ(Run.Status, std::string(Case.Outcome) == "done" ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FwuRetries,
    testing::Values(
        // A device still starting resets the first connection.
        TRetryCase{"LateDeviceWithoutRetries", [](auto& S) { S.ResetSessions = 1; }, "0", "failed", "connect", 1, 0},
        TRetryCase{"LateDeviceComesThroughOnItsSecondTry", [](auto& S) { S.ResetSessions = 1; }, "2", "done", "",
                   2, 1},
        TRetryCase{"StillStartingAfterEveryTry", [](auto& S) { S.ResetSessions = 5; }, "2", "failed", "connect", 3,
                   0},
        // Broken off while the image went out: each try sends it anew.
        TRetryCase{"BrokenOffMidway", [](auto& S) { S.ResetDataAfter = 65536; }, "1", "failed", "upload", 2, 2,
                   8 * 1024 * 1024},
        // The device took the whole image: it may be applying it.
        TRetryCase{"WholeImageThenTheConnectionReset",
                   [](auto& S) { S.AfterData = TFtpServerScript::TAfterData::Reset; }, "2", "failed", "confirm", 1,
                   1},
        TRetryCase{"WholeImageThenNoReply", [](auto& S) { S.FinalReplyDelay = std::chrono::milliseconds(60000); },
                   "2", "failed", "confirm", 1, 1, 5000, "1000"},
        TRetryCase{"WholeImageRefused", [](auto& S) { S.FinalReply = "550 Image unusable"; }, "2", "failed",
                   "confirm", 1, 1},
        // Refusals by the device.
        TRetryCase{"LoginRefused", [](auto& S) { S.Login->Password = "0000"; }, "2", "failed", "connect", 1, 0},
        TRetryCase{"FileNameRefused", [](auto& S) { S.StoreNames = {"image.cop"}; }, "2", "failed", "upload", 1,
                   1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The lines of a technician's terminal show each try and how many it took.
TEST(FwuRetryLines, EachTryShowsInTheDevicesLines)
{
  if (UnderWine())
    GTEST_SKIP() << "Wine cannot give a scripted device a loopback address of its own";
  TTempFolder Folder;
  const TTestPackage Package = WriteTestPackage(Folder / "late.fwu", 5000);
  TFtpServerScript Script;
  Script.Login = TFtpServerLogin{ZarnoBuildSettings::FtpUser, ZarnoBuildSettings::FtpPassword};
  Script.ResetSessions = 1;
  TDeviceFtpServer Device(Script, 0, asio::ip::make_address_v4("127.0.0.172"));

  const TFwuRun Run = RunFwuForTest({"send", Package.Path.string(), "--ftp-port", std::to_string(Device.Port()),
                                     "--retries", "3", "--retry-pause", "0", "127.0.0.172"});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  // The reset comes during the TCP connect or just after it, before the greeting.
  EXPECT_THAT(Run.Out, HasSubstr("127.0.0.172: connecting\n127.0.0.172: try 1 of 4 failed at connect: "));
  EXPECT_THAT(Run.Out, HasSubstr("; trying again\n127.0.0.172: connecting\n127.0.0.172: uploading\n"));
  EXPECT_THAT(Run.Out, testing::MatchesRegex("(.|\n)*127\\.0\\.0\\.172: done, 4\\.9 KiB in [0-9.]+ s \\([^)]*\\), "
                                             "after 2 tries\n(.|\n)*"));
}

}  // namespace

namespace {

// Stopped in the pause between two tries, a device is cancelled at the step
// of the try that failed, not at the first step of the try that never came.
TEST(FwuRetryPause, AStopInThePauseIsCancelledAtTheStepOfTheTryThatFailed)
{
  for (const TStep Step : {TStep::Connect, TStep::Upload, TStep::Verify}) {
    SCOPED_TRACE(StepName(Step));
    TCancel Cancel;
    TRetrySettings Settings;
    Settings.Retries = 2;
    Settings.Pause = std::chrono::hours(1);
    int Tries = 0;
    const TDeviceResult Result = RunWithRetries(
        Settings, Cancel,
        [&] {
          ++Tries;
          TDeviceResult Failed;
          Failed.Step = Step;
          Failed.Retryable = true;
          Failed.Error = "lost";
          return Failed;
        },
        [&](const TDeviceResult&, int, int) { Cancel.Request(); });
    EXPECT_EQ(Tries, 1);
    EXPECT_EQ(Result.Outcome, TOutcome::Cancelled);
    EXPECT_EQ(Result.Step, Step);
  }
}

}  // namespace
