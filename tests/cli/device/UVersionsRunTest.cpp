// One device's version query on the command line: the window's whole
// exchange, made again when a lossy network took it, within a bound.
#include "cli/device/UVerifyRun.h"
#include "cli/device/UVersionsRun.h"
#include "simulator/UVersionResponder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;
const TBytes FullReply{0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA6};  // cop 3, main 1.2.10

TNamedDevice At(const TVersionResponder&) { return {"127.0.0.1", TIPv4Octets{127, 0, 0, 1}, {}}; }

// How many handshakes one whole exchange sends to a silent device.
std::size_t HandshakesOfOneExchange()
{
  TVersionResponder Silent(0, asio::ip::make_address_v4("127.0.0.1"));
  TVersionQuery Query;
  TCancel Cancel;
  UseCommandLineWaits(Query, Cancel);
  Query.Run("127.0.0.1", Silent.Port());
  Silent.Settle();
  return Silent.Count(TDatagramKind::Handshake);
}

// A device whose first exchanges were lost answers a later one; one that
// stays silent gets exactly VersionExchanges of them, no more.
TEST(FwuVersionsRun, RepeatsTheWholeExchangeABoundedNumberOfTimes)
{
  const std::size_t PerExchange = HandshakesOfOneExchange();
  ASSERT_GT(PerExchange, 0u);
  TCancel Cancel;
  for (const int Lost : {0, 1, VersionExchanges - 1, VersionExchanges}) {
    SCOPED_TRACE(Lost);
    TVersionResponder Device(0, asio::ip::make_address_v4("127.0.0.1"));
    Device.ScriptHandshakes(std::vector<TResponderAnswer>(PerExchange * static_cast<std::size_t>(Lost)),
                            TResponderAnswer::Code(VersionProtocol::ProceedCode));
    Device.ScriptRequests({}, TResponderAnswer::Raw(FullReply));
    const TDeviceResult Result = QueryVersions(At(Device), Device.Port(), Cancel, [](TStep) {});
    Device.Settle();
    if (Lost < VersionExchanges) {
      EXPECT_EQ(Result.Outcome, TOutcome::Done) << Result.Error;
      ASSERT_TRUE(Result.Versions);
      EXPECT_EQ(Result.Versions->Cop, 3);
    } else {
      EXPECT_EQ(Result.Outcome, TOutcome::Failed);
      EXPECT_EQ(Device.Count(TDatagramKind::Handshake), PerExchange * VersionExchanges);
    }
  }
}

// The reads of send --verify repeat the exchange the same way: a read whose
// first exchanges were lost still proves the update at once.
TEST(FwuVersionsRun, TheVerifyReadRepeatsTheExchangeToo)
{
  const std::size_t PerExchange = HandshakesOfOneExchange();
  TVersionResponder Device(0, asio::ip::make_address_v4("127.0.0.1"));
  Device.ScriptHandshakes(std::vector<TResponderAnswer>(PerExchange * (VersionExchanges - 1)),
                          TResponderAnswer::Code(VersionProtocol::ProceedCode));
  Device.ScriptRequests({}, TResponderAnswer::Raw(FullReply));
  TVerifySettings Settings;
  Settings.Port = Device.Port();
  Settings.Timeout = std::chrono::milliseconds(0);  // one read, no more
  Settings.FirstPause = std::chrono::milliseconds(0);
  TDeviceResult Result;
  Result.Outcome = TOutcome::Done;
  Result.Versions = TDeviceVersions{{1, 2, 9}, 3};
  TCancel Cancel;
  VerifyUpload(At(Device), Settings, Cancel, Result);
  EXPECT_EQ(Result.Outcome, TOutcome::Verified) << Result.Error;
  ASSERT_TRUE(Result.VersionsAfter);
  EXPECT_EQ(Result.VersionsAfter->MainText(), "1.2.10");
}

}  // namespace
