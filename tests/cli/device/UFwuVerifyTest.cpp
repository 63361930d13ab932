// zarno-fwu send --verify against simulated devices that take an image as a
// device does: the versions read again after the upload prove the update, or
// say why not; and how a verified result reads in each form.
#include "cli/run/UDeviceRun.h"
#include "cli/report/UJsonReport.h"
#include "cli/report/UReportText.h"
#include "cli/device/UDeviceSend.h"
#include "cli/device/UVerifyRun.h"
#include "package/UPackageType.h"
#include "tests/cli/support/UDeviceRack.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/UOwnLoopbackAddresses.h"
#include "tests/support/UTempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ZarnoBuildSettings.h>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

using FwuVerify = TOwnLoopbackAddresses;

// The line of the plain report for Host.
std::string LineOf(const std::string& Out, const std::string& Host)
{
  std::istringstream In(Out);
  std::string Found;
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind(Host + ": verified", 0) == 0 || Line.rfind(Host + ": failed", 0) == 0 ||
        Line.rfind(Host + ": done", 0) == 0)
      Found = Line;
  return Found;
}

// Short waits: the first reading 20 ms after the upload, the deadline after 1 s.
std::vector<std::string> VerifyArguments(const TDeviceRack& Rack, const TTestPackage& Package, int Count,
                                         std::vector<std::string> More = {})
{
  std::vector<std::string> Arguments{"send", Package.Path.string(), "--verify", "--verify-timeout", "1",
                                     "--verify-interval-ms", "20", "--udp-port", std::to_string(Rack.UdpPort()),
                                     "--ftp-port", std::to_string(Rack.FtpPort())};
  Arguments.insert(Arguments.end(), More.begin(), More.end());
  for (int Device = 0; Device < Count; ++Device)
    Arguments.push_back(Rack.Host(Device));
  return Arguments;
}

// A device that takes the image, one that restarts a while first, one that
// keeps its versions, one that never comes back from its restart, and one
// whose versions cannot be read before: that one is sent nothing.
TEST_F(FwuVerify, ProvesAChangeOfVersionsOrSaysWhyNot)
{
  TTempFolder Folder;
  TDeviceRack Rack(5, 131, Folder.Path(), [](int Device, TSimulatorOptions& Options) {
    if (Device == 0 || Device == 1 || Device == 3)
      Options.ApplyAfter = 50ms;
    Options.RestartTime = Device == 1 ? 300ms : Device == 3 ? 3600s : 0ms;
    if (Device == 4)
      Options.Misbehaviour = TVersionMisbehaviour::Silence;
  });
  const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);

  const TFwuRun Run = RunFwuForTest(VerifyArguments(Rack, Package, 5));
  EXPECT_EQ(Run.Status, 1) << Run.Err;
  EXPECT_EQ(LineOf(Run.Out, Rack.Host(0)), Rack.Host(0) + ": verified: 2.1.0 / 12 \u2192 2.2.0 / 12");
  EXPECT_EQ(LineOf(Run.Out, Rack.Host(1)), Rack.Host(1) + ": verified: 2.1.0 / 12 \u2192 2.2.0 / 12");
  EXPECT_THAT(LineOf(Run.Out, Rack.Host(2)),
              testing::StartsWith(Rack.Host(2) + ": failed at verify: still reports 2.1.0 / 12 after 1 s: "));
  EXPECT_THAT(LineOf(Run.Out, Rack.Host(3)),
              testing::StartsWith(Rack.Host(3) + ": failed at verify: no longer answers the version query after 1 s"));
  EXPECT_THAT(LineOf(Run.Out, Rack.Host(4)),
              testing::StartsWith(Rack.Host(4) + ": failed at versions: no versions before the upload to compare "
                                                 "with, so nothing was sent: "));
  EXPECT_THAT(Run.Out, HasSubstr("5 devices: 2 verified, 3 failed.\n"));
  EXPECT_FALSE(std::filesystem::exists(Rack.StoreFolder(4) / "zarno.bin"));
  EXPECT_EQ(ReadBytes(Rack.StoreFolder(2) / "zarno.bin"), Package.Body);
}

// With --expect-*, "verified" means exactly those versions: also unchanged
// ones (a re-flash of the firmware the device runs), never other new ones.
TEST_F(FwuVerify, ExpectedVersionsAreTheOnlyOnesThatVerify)
{
  TTempFolder Folder;
  TDeviceRack Rack(4, 145, Folder.Path(), [](int Device, TSimulatorOptions& Options) {
    if (Device == 0 || Device == 1) {
      Options.ApplyAfter = 50ms;
      Options.RestartTime = 0ms;
    }
    if (Device == 1)
      Options.NextMain = {{2, 3, 0}};
    if (Device == 2)
      Options.Main[1] = 2;  // runs 2.2.0 already
  });
  const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);

  const TFwuRun Run =
      RunFwuForTest(VerifyArguments(Rack, Package, 4, {"--expect-main", "2.2.0", "--expect-cop", "12"}));
  EXPECT_EQ(Run.Status, 1) << Run.Err;
  EXPECT_EQ(LineOf(Run.Out, Rack.Host(0)), Rack.Host(0) + ": verified: 2.1.0 / 12 \u2192 2.2.0 / 12");
  EXPECT_EQ(LineOf(Run.Out, Rack.Host(1)),
            Rack.Host(1) + ": failed at verify: reports 2.3.0 / 12 after the upload, not the expected 2.2.0 / 12");
  EXPECT_EQ(LineOf(Run.Out, Rack.Host(2)), Rack.Host(2) + ": verified: 2.2.0 / 12 \u2192 2.2.0 / 12");
  EXPECT_THAT(LineOf(Run.Out, Rack.Host(3)),
              testing::StartsWith(Rack.Host(3) + ": failed at verify: still reports 2.1.0 / 12 after 1 s, not the "
                                                 "expected 2.2.0 / 12: "));

  // Only the co-processor expected: the main firmware may be anything.
  const TFwuRun Cop = RunFwuForTest(VerifyArguments(Rack, Package, 1, {"--expect-cop", "12"}));
  EXPECT_EQ(Cop.Status, 0) << Cop.Out;
  EXPECT_THAT(LineOf(Cop.Out, Rack.Host(0)), testing::StartsWith(Rack.Host(0) + ": verified: "));
}

const TSendChoices VerifyOnly{true, false, false};

// The upload to the rack's devices, with the build's login.
TUploadSettings RackUpload(const TDeviceRack& Rack)
{
  TUploadSettings Upload;
  Upload.Port = Rack.FtpPort();
  Upload.User = ZarnoBuildSettings::FtpUser;
  Upload.Password = ZarnoBuildSettings::FtpPassword;
  return Upload;
}

// Ctrl+C while the device is waited for ends the wait at once, as cancelled at verify.
TEST_F(FwuVerify, TheStopEndsTheWaitForNewVersions)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, 149, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);
  const std::vector<std::uint8_t> Body = Package.Body;
  TImageReader Image(Body);
  const TUploadSettings Upload = RackUpload(Rack);
  TVerifySettings Verify;
  Verify.Port = Rack.UdpPort();
  Verify.Timeout = 60s;
  Verify.FirstPause = 30s;  // a pause blind to the stop would show
  TCancel Cancel;
  const auto Start = std::chrono::steady_clock::now();
  const TDeviceResult Result =
      SendToDevice({Rack.Host(0), TIPv4Octets{127, 0, 0, 149}, {}}, Upload,
                   *FindPackageType(PackageKindMain, PackageVariantZarno), Image, Verify, VerifyOnly, nullptr, Cancel,
                   [&](TStep Step) {
                     if (Step == TStep::Verify)
                       Cancel.Request();
                   });
  EXPECT_EQ(Result.Outcome, TOutcome::Cancelled);
  EXPECT_EQ(Result.Step, TStep::Verify);
  EXPECT_EQ(Result.Versions, (TDeviceVersions{{2, 1, 0}, 12}));
  EXPECT_LT(std::chrono::steady_clock::now() - Start, 5s);
}

// A device that did not answer before the upload was sent nothing: --retries
// may try it again, unless its name was not found.
TEST_F(FwuVerify, NoVersionsBeforeTheUploadMayBeTriedAgain)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, 151, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "main.fwu", 3000);
  const std::vector<std::uint8_t> Body = Package.Body;
  TImageReader Image(Body);
  const TUploadSettings Upload = RackUpload(Rack);
  TVerifySettings Verify;
  Verify.Port = Rack.UdpPort();
  TCancel Cancel;
  struct TCase {
    TNamedDevice Device;
    bool Retryable;
  };
  // 127.0.0.152: no device there, on the rack's ports.
  const auto NotFound = std::make_error_code(std::errc::no_such_device_or_address);
  for (const TCase& Case : {TCase{{"127.0.0.152", TIPv4Octets{127, 0, 0, 152}, {}}, true},
                            TCase{{"no-such-device.invalid", std::nullopt, NotFound}, false}}) {
    SCOPED_TRACE(Case.Device.Host);
    const TPackageType& Type = *FindPackageType(PackageKindMain, PackageVariantZarno);
    const TDeviceResult Result =
        SendToDevice(Case.Device, Upload, Type, Image, Verify, VerifyOnly, nullptr, Cancel, [](TStep) {});
    EXPECT_EQ(Result.Outcome, TOutcome::Failed);
    EXPECT_EQ(Result.Step, TStep::Versions);
    EXPECT_EQ(Result.Bytes, 0);
    EXPECT_EQ(Result.Retryable, Case.Retryable);
  }
}

// Before and after in every form; a verified device counts as a success.
TEST(FwuVerifiedResult, ShowsTheVersionsBeforeAndAfter)
{
  TDeviceResult Result;
  Result.Host = "10.0.0.1";
  Result.Step = TStep::Verify;
  Result.Outcome = TOutcome::Verified;
  Result.Versions = TDeviceVersions{{2, 1, 0}, 12};
  Result.VersionsAfter = TDeviceVersions{{2, 2, 0}, 12};
  Result.Bytes = 4096;
  EXPECT_EQ(ResultText(Result), "verified: 2.1.0 / 12 \u2192 2.2.0 / 12");
  const nlohmann::json Line = nlohmann::json::parse(JsonResultLine(Result));
  EXPECT_EQ(Line.at("outcome"), "verified");
  EXPECT_EQ(Line.at("step"), "verify");
  EXPECT_EQ(Line.at("versions"), nlohmann::json::parse(R"({"main": "2.1.0", "cop": 12})"));
  EXPECT_EQ(Line.at("versions_after"), nlohmann::json::parse(R"({"main": "2.2.0", "cop": 12})"));

  TDeviceResult Done;
  Done.Outcome = TOutcome::Done;
  EXPECT_EQ(nlohmann::json::parse(JsonResultLine(Done)).at("versions_after"), nullptr);
  EXPECT_EQ(SummaryText({Result, Done, Result}), "3 devices: 1 done, 2 verified.");
  EXPECT_EQ(RunExitCode({Result, Done}), 0);
  TDeviceResult Failed = Result;
  Failed.Outcome = TOutcome::Failed;
  EXPECT_EQ(RunExitCode({Result, Failed}), 1);
}

}  // namespace
