// The version query's exchange against the fake device on loopback, with a
// fake tick that the message pump advances, so no protocol wait costs time.
#include "net/UDeviceAddress.h"
#include "simulator/UVersionResponder.h"
#include "tests/support/USystemText.h"
#include "tests/support/UUnderWine.h"
#include "version/UVersionQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ostream>
#include <string>
#include <system_error>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes FullReply{0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA6};  // cop 3, main 1.2.10
const Bytes CopOnlyReply{0xA1, 0xC9, 0x0F, 0x02, 0xA6, 0x07, 0xA6};                  // cop 7

TResponderAnswer Proceed() { return TResponderAnswer::Code(0xA1); }
TResponderAnswer Repeat() { return TResponderAnswer::Code(0xA2); }
TResponderAnswer Raw(Bytes Data) { return TResponderAnswer::Raw(std::move(Data)); }

std::vector<TResponderAnswer> Repeats(std::size_t Count, std::vector<TResponderAnswer> Then = {})
{
  std::vector<TResponderAnswer> Answers(Count, Repeat());
  Answers.insert(Answers.end(), Then.begin(), Then.end());
  return Answers;
}

// Each pump call first lets the device answer what it has received, then
// moves the tick on by 5 ms; every wait of the protocol is a multiple of 5,
// so the tick's total advance is exactly the sum of the waits.
class VersionQueryFixture {
protected:
  // 64 ms before the counter wraps: the first wait of every query spans it.
  static constexpr std::uint32_t StartTick = 0xFFFFFFC0u;

  VersionQueryFixture()
  {
    Query.SetTickSource([this] { return Tick; });
    Query.SetMessagePump([this](std::chrono::microseconds MaxRest) {
      Device.Settle();
      Tick += TickStep;
      Rests.push_back(MaxRest);
    });
  }

  std::uint32_t WaitedMs() const { return Tick - StartTick; }

  TVersionResponder Device;
  TVersionQuery Query;
  std::uint32_t Tick = StartTick;
  std::uint32_t TickStep = 5;
  std::vector<std::chrono::microseconds> Rests;  // one per pump call
};

struct TScenario {
  const char* Name;
  std::vector<TResponderAnswer> Handshakes;  // then silence
  std::vector<TResponderAnswer> Requests;    // then silence
  std::size_t HandshakesReceived;
  std::size_t RequestsReceived;
  std::array<int, 3> Main;
  int Cop;
  std::uint32_t WaitedMs;  // sum of the protocol's waits
  Bytes HandedBack;        // the reply buffer's start; empty when not copied
};

void PrintTo(const TScenario& S, std::ostream* Os) { *Os << S.Name; }

class VersionQueryScenario : public VersionQueryFixture, public ::testing::TestWithParam<TScenario> {};

TEST_P(VersionQueryScenario, ExchangesTheDatagramsAndSetsTheVersions)
{
  const TScenario& S = GetParam();
  Device.ScriptHandshakes(S.Handshakes);
  Device.ScriptRequests(S.Requests);

  Query.Run("127.0.0.1", Device.Port());

  EXPECT_EQ(Device.Count(TDatagramKind::Handshake), S.HandshakesReceived);
  EXPECT_EQ(Device.Count(TDatagramKind::Request), S.RequestsReceived);
  EXPECT_EQ(Device.Count(TDatagramKind::Other), 0u);
  EXPECT_EQ(Query.Versions().Main, S.Main);
  EXPECT_EQ(Query.Versions().Cop, S.Cop);
  EXPECT_EQ(WaitedMs(), S.WaitedMs);
  TVersionQuery::TBuffer Expected{};
  std::copy(S.HandedBack.begin(), S.HandedBack.end(), Expected.begin());
  EXPECT_EQ(Query.Reply(), Expected);
}

// Waits: a handshake cycle 100, the request 50, the checks 5, the retry 30.
INSTANTIATE_TEST_SUITE_P(
    Device, VersionQueryScenario,
    ::testing::Values(
        TScenario{"NothingAnswers", {}, {}, 2, 0, {0, 0, 0}, 0, 100 + 30 + 100, {}},
        TScenario{"FullReply", {Proceed()}, {Raw(FullReply)}, 1, 1, {1, 2, 10}, 3, 155, FullReply},
        TScenario{"CopOnlyReply", {Proceed()}, {Raw(CopOnlyReply)}, 1, 1, {0, 0, 0}, 7, 155, CopOnlyReply},
        TScenario{"CopZeroIsStillAnAnswer",
                  {Proceed()},
                  {Raw({0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0x00, 0x01, 0x02, 0x03, 0xA6})},
                  1, 1, {1, 2, 3}, 0, 155,
                  {0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0x00, 0x01, 0x02, 0x03, 0xA6}},
        TScenario{"HandshakeJudgedByLastByte", {Raw({0xA2, 0x00, 0xA1})}, {Raw(FullReply)},
                  1, 1, {1, 2, 10}, 3, 155, FullReply},
        TScenario{"HandshakeFirstByteNotRead", {Raw({0xA1, 0x00}), Proceed()}, {Raw(FullReply)},
                  2, 1, {1, 2, 10}, 3, 100 + 30 + 100 + 50 + 5, FullReply},
        TScenario{"TwelveRepeatsThenProceed", Repeats(12, {Proceed()}), {Raw(FullReply)},
                  13, 1, {1, 2, 10}, 3, 1300 + 50 + 5, FullReply},
        TScenario{"ThirteenRepeats", Repeats(13), {}, 14 + 1, 0, {0, 0, 0}, 0, 1300 + 30 + 100, {}},
        // The answer to the 14th handshake is still queued for the retry.
        TScenario{"LateProceedReadByRetry", Repeats(13, {Proceed()}), {Raw(FullReply)},
                  15, 1, {1, 2, 10}, 3, 1300 + 30 + 100 + 50 + 5, FullReply},
        TScenario{"SkipWithValidHeaderNeitherRequestsNorParses",
                  {Raw({0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA3})}, {},
                  1, 0, {0, 0, 0}, 0, 100 + 5, {}},
        TScenario{"SkipOneByteFailsTheChecks", {TResponderAnswer::Code(0xA3)}, {}, 2, 0, {0, 0, 0}, 0,
                  100 + 5 + 30 + 100, {}},
        // A query that fails sets no versions, whatever frames it read on
        // the way: the device refused them or they were stale.
        TScenario{"RefusedReplySetsNoVersions", {Proceed()},
                  {Raw({0x00, 0xC9, 0x0F, 0x05, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA6})},
                  2, 1, {0, 0, 0}, 0, 100 + 50 + 30 + 100, {}},
        // Nothing answers the request: the proceed datagram left in the
        // buffer is not the device's answer.
        TScenario{"UnansweredRequestSetsNoVersions",
                  {Raw({0x00, 0xC9, 0x0F, 0x05, 0xA6, 0x04, 0x01, 0x01, 0x01, 0xA1})}, {},
                  2, 1, {0, 0, 0}, 0, 100 + 50 + 30 + 100, {}},
        // The retry succeeds through the skip code: the versions of the frame
        // the first attempt refused are not kept.
        TScenario{"SkipAfterARefusedReplySetsNoVersions",
                  {Proceed(), Raw({0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA3})},
                  {Raw({0x00, 0xC9, 0x0F, 0x05, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA6})},
                  2, 1, {0, 0, 0}, 0, 100 + 50 + 30 + 100 + 5, {}},
        TScenario{"WrongLengthByteIsSuccessWithoutCopy", {Proceed()},
                  {Raw({0xA1, 0xC9, 0x0F, 0x07, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA6})},
                  1, 1, {0, 0, 0}, 0, 155, {}},
        TScenario{"WrongTotalLengthIsSuccessWithoutCopy", {Proceed()},
                  {Raw({0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA6, 0x00})},
                  1, 1, {1, 2, 10}, 3, 155, {}},
        TScenario{"WrongMarkerByteFailsAfterTheCheckWait", {Proceed()},
                  {Raw({0xA1, 0xC9, 0x0F, 0x05, 0x00, 0x03, 0x01, 0x02, 0x0A, 0xA6})},
                  2, 1, {0, 0, 0}, 0, 100 + 50 + 5 + 30 + 100, {}},
        TScenario{"WrongEchoFails", {Proceed()},
                  {Raw({0xA1, 0x0F, 0xC9, 0x05, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA6})},
                  2, 1, {0, 0, 0}, 0, 100 + 50 + 5 + 30 + 100, {}},
        TScenario{"AnswerFromAnotherPortIgnored", {Proceed().FromAnotherPort(), Proceed()}, {Raw(FullReply)},
                  2, 1, {1, 2, 10}, 3, 100 + 30 + 100 + 50 + 5, FullReply}),
    [](const ::testing::TestParamInfo<TScenario>& Info) { return std::string(Info.param.Name); });

class VersionQueryTest : public VersionQueryFixture, public ::testing::Test {};

TEST_F(VersionQueryTest, WaitsLastTheirFullLengthAcrossTheTickWrap)
{
  // One millisecond per pump call: the pump runs once per elapsed
  // millisecond, and not before the first check of each wait. It may rest
  // until 2 ms before each wait's end, then only nap.
  TickStep = 1;
  Tick = 0xFFFFFFFFu - 50;
  Query.Run("127.0.0.1", Device.Port());  // nothing answers: waits of 100, 30, 100 ms
  std::vector<std::chrono::microseconds> Expected;
  for (const int Wait : {100, 30, 100}) {
    for (int Left = Wait; Left > 2; --Left)
      Expected.push_back(std::chrono::milliseconds(Left - 2));
    Expected.insert(Expected.end(), 2, TVersionQuery::WaitNap);
  }
  EXPECT_EQ(Rests, Expected);
}

TEST_F(VersionQueryTest, DatagramLongerThanTheBufferRaises)
{
  Bytes Oversized(1001, 0x00);
  Oversized.back() = 0xA1;
  Device.ScriptHandshakes({Raw(Oversized)});
  try {
    Query.Run("127.0.0.1", Device.Port());
    FAIL() << "no error";
  } catch (const std::system_error& Error) {
    EXPECT_EQ(Error.what(), SystemText(asio::error::message_size));
  }
  EXPECT_EQ(Device.Count(TDatagramKind::Request), 0u);
}

// Two devices side by side on loopback. A box holding "010" means device 10:
// the system's look-up would read it as octal and reach device 8.
TEST(VersionQueryAddress, LeadingZerosReachTheDecimalDeviceAndNeverTheOctalOne)
{
  if (UnderWine())
    GTEST_SKIP() << "Wine binds one UDP port on one loopback address only";
  TVersionResponder Ten(0, asio::ip::make_address_v4("127.0.0.10"));
  TVersionResponder Eight(Ten.Port(), asio::ip::make_address_v4("127.0.0.8"));
  for (TVersionResponder* Device : {&Ten, &Eight}) {
    Device->ScriptHandshakes({}, Proceed());
    Device->ScriptRequests({}, Raw(FullReply));
  }
  TVersionQuery Query;
  std::uint32_t Tick = 0;
  Query.SetTickSource([&] { return Tick; });
  Query.SetMessagePump([&](std::chrono::microseconds) {
    Ten.Settle();
    Eight.Settle();
    Tick += 5;
  });

  Query.Run("127.0.0.010", Ten.Port());
  EXPECT_EQ(Query.Versions().Cop, 3);
  EXPECT_EQ(Ten.Count(TDatagramKind::Request), 1u);
  EXPECT_TRUE(Eight.Received().empty());

  // Read as octal, "0300" would be device 192; as decimal it is no octet.
  EXPECT_THROW(Query.Run("127.0.0.0300", Ten.Port()), EDeviceAddressError);
  EXPECT_EQ(Ten.Received().size(), 2u) << "nothing more reached the device";
  EXPECT_TRUE(Eight.Received().empty());
}

}  // namespace
