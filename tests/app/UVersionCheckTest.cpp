// The version check button: when it queries, what its click event sees, its
// errors, a second click during a query, and the version texts and
// comparisons; against the fake device on loopback with a fake tick.
#include "app/UVersionCheck.h"
#include "simulator/UVersionResponder.h"

#include "tests/support/USystemText.h"
#include "tests/version/ULookupFailure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes MainReply(std::uint8_t Cop, std::uint8_t Major, std::uint8_t Minor, std::uint8_t Build)
{
  return {0xA1, 0xC9, 0x0F, 0x05, 0xA6, Cop, Major, Minor, Build, 0xA6};
}

// What the click event saw.
struct TClickSeen {
  QObject* Sender;
  std::string Main;
  std::string Cop;
};

class VersionButtonFixture {
protected:
  VersionButtonFixture()
  {
    Button.SetHost("127.0.0.1");
    Button.SetPort(Device.Port());
    Button.SetTickSource([this] { return Tick; });
    // Each pump call lets the device answer, runs what the test put into
    // the message queue, and moves the tick on by 5 ms.
    Button.SetMessagePump([this](std::chrono::microseconds) {
      Device.Settle();
      if (DuringWait)
        DuringWait();
      Tick += 5;
    });
    Button.OnClick = [this](QObject* Sender) {
      Clicks.push_back({Sender, Button.GetVersionMainString().toStdString(),
                        Button.GetVersionCopString().toStdString()});
    };
  }

  void AnswerEveryQuery(const Bytes& Reply)
  {
    Device.ScriptHandshakes({}, TResponderAnswer::Code(0xA1));
    Device.ScriptRequests({}, TResponderAnswer::Raw(Reply));
  }

  std::size_t DatagramsReceived() const { return Device.Received().size(); }

  TVersionResponder Device;
  TVersionButton Button{nullptr};
  std::uint32_t Tick = 0;
  std::function<void()> DuringWait;
  std::vector<TClickSeen> Clicks;
};

class VersionButtonTest : public VersionButtonFixture, public ::testing::Test {};

TEST_F(VersionButtonTest, ClickQueriesThenFiresOnClickWithTheVersions)
{
  AnswerEveryQuery(MainReply(3, 1, 2, 10));
  Button.Click();
  ASSERT_EQ(Clicks.size(), 1u);
  EXPECT_EQ(Clicks[0].Sender, &Button);
  EXPECT_EQ(Clicks[0].Main, "1.2.10");
  EXPECT_EQ(Clicks[0].Cop, "3");
}

TEST_F(VersionButtonTest, PortIsTakenByItsLow16Bits)
{
  AnswerEveryQuery(MainReply(3, 1, 2, 10));
  Button.SetPort(0x10000 + Device.Port());
  Button.Click();
  EXPECT_EQ(Device.Count(TDatagramKind::Request), 1u);
  EXPECT_EQ(Button.GetVersionCopString(), "3");
}

struct TNoQueryCase {
  const char* Name;
  QString Host;
  bool PortZero;
};

void PrintTo(const TNoQueryCase& C, std::ostream* Os) { *Os << C.Name; }

class VersionButtonNoQuery : public VersionButtonFixture, public ::testing::TestWithParam<TNoQueryCase> {};

TEST_P(VersionButtonNoQuery, SendsNothingKeepsTheVersionsAndStillFiresOnClick)
{
  AnswerEveryQuery(MainReply(3, 1, 2, 10));
  Button.Click();
  const std::size_t Before = DatagramsReceived();

  Button.SetHost(GetParam().Host);
  if (GetParam().PortZero)
    Button.SetPort(0);
  Button.Click();

  Device.Settle();
  EXPECT_EQ(DatagramsReceived(), Before);
  ASSERT_EQ(Clicks.size(), 2u);
  EXPECT_EQ(Clicks[1].Main, "1.2.10");
  EXPECT_EQ(Clicks[1].Cop, "3");
}

INSTANTIATE_TEST_SUITE_P(Settings, VersionButtonNoQuery,
                         ::testing::Values(TNoQueryCase{"EmptyHost", "", false},
                                           TNoQueryCase{"PortZero", "127.0.0.1", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(VersionButtonTest, NoAddressBeforeAnyQueryShowsNoVersions)
{
  Button.SetHost("");
  Button.Click();
  ASSERT_EQ(Clicks.size(), 1u);
  EXPECT_EQ(Clicks[0].Main, "0.0.0");
  EXPECT_EQ(Clicks[0].Cop, "0");
}

TEST_F(VersionButtonTest, HostThatCannotBeLookedUpRaisesAndKeepsTheVersions)
{
  AnswerEveryQuery(MainReply(3, 1, 2, 10));
  Button.Click();
  const std::size_t Before = DatagramsReceived();

  // An empty octet box makes the address a host name.
  Button.SetHost("192.168..20.invalid");
  try {
    Button.Click();
    FAIL() << "no error";
  } catch (const std::system_error& Error) {
    EXPECT_TRUE(IsLookupFailure(Error.what())) << Error.what();
  }

  EXPECT_EQ(Clicks.size(), 1u);
  EXPECT_EQ(Button.GetVersionMainString(), "1.2.10");
  EXPECT_EQ(Button.GetVersionCopString(), "3");
  Device.Settle();
  EXPECT_EQ(DatagramsReceived(), Before);
}

TEST_F(VersionButtonTest, OversizedDatagramRaisesWithoutOnClickAndTheNextClickStartsAfresh)
{
  Bytes Oversized(1001, 0x00);
  Oversized.back() = 0xA1;
  Device.ScriptHandshakes({TResponderAnswer::Raw(Oversized)}, TResponderAnswer::Code(0xA1));
  Device.ScriptRequests({}, TResponderAnswer::Raw(MainReply(3, 1, 2, 10)));

  try {
    Button.Click();
    FAIL() << "no error";
  } catch (const std::system_error& Error) {
    EXPECT_EQ(Error.what(), SystemText(asio::error::message_size));
  }
  EXPECT_TRUE(Clicks.empty());

  Button.Click();
  ASSERT_EQ(Clicks.size(), 1u);
  EXPECT_EQ(Clicks[0].Cop, "3");
}

// A second click while the first query waits: the inner query and its
// display run to the end first; it closes the shared client, so the outer
// query's next receive gets nothing and its retry finds the client closed.
// The outer query has failed, and its display shows no versions, whatever
// the inner one found.
struct TNestedCase {
  const char* Name;
  std::size_t NestAfterRequests;  // the second click comes in the first wait after this many requests
  std::size_t Handshakes;
  std::size_t Requests;
};

void PrintTo(const TNestedCase& C, std::ostream* Os) { *Os << C.Name; }

class VersionButtonNestedClick : public VersionButtonFixture, public ::testing::TestWithParam<TNestedCase> {};

TEST_P(VersionButtonNestedClick, InnerQueryRunsFirstAndTheFailedOuterOneShowsNoVersions)
{
  AnswerEveryQuery(MainReply(3, 1, 2, 10));
  bool Nested = false;
  DuringWait = [&] {
    if (!Nested && Device.Count(TDatagramKind::Request) == GetParam().NestAfterRequests) {
      Nested = true;
      Button.Click();
    }
  };

  Button.Click();

  EXPECT_EQ(Device.Count(TDatagramKind::Handshake), GetParam().Handshakes);
  EXPECT_EQ(Device.Count(TDatagramKind::Request), GetParam().Requests);
  ASSERT_EQ(Clicks.size(), 2u);
  EXPECT_EQ(Clicks[0].Cop, "3") << "inner";
  EXPECT_EQ(Clicks[1].Cop, "0") << "outer";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, VersionButtonNestedClick,
    ::testing::Values(
        TNestedCase{"DuringHandshakeWait", 0, 2, 1},
        TNestedCase{"DuringRequestWait", 1, 2, 2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TVersionCase {
  const char* Name;
  Bytes Reply;  // empty: no query
  const char* MainText;
  const char* CopText;
  int Major, Minor, Build, MainDifference;
  int CopValue, CopDifference;
};

void PrintTo(const TVersionCase& C, std::ostream* Os) { *Os << C.Name; }

class VersionButtonVersions : public VersionButtonFixture, public ::testing::TestWithParam<TVersionCase> {};

TEST_P(VersionButtonVersions, TextsAndComparisons)
{
  const TVersionCase& C = GetParam();
  if (!C.Reply.empty()) {
    AnswerEveryQuery(C.Reply);
    Button.Click();
  }
  EXPECT_EQ(Button.GetVersionMainString().toStdString(), C.MainText);
  EXPECT_EQ(Button.GetVersionCopString().toStdString(), C.CopText);
  EXPECT_EQ(Button.CompareMainVersion(C.Major, C.Minor, C.Build), C.MainDifference);
  EXPECT_EQ(Button.CompareCopVersion(C.CopValue), C.CopDifference);
}

INSTANTIATE_TEST_SUITE_P(
    Device, VersionButtonVersions,
    ::testing::Values(
        TVersionCase{"BeforeAnyReply", {}, "0.0.0", "0", 1, 0, 0, 0x10000, 5, 5},
        TVersionCase{"Equal", MainReply(3, 1, 2, 3), "1.2.3", "3", 1, 2, 3, 0, 3, 0},
        TVersionCase{"NewerMinor", MainReply(9, 1, 2, 255), "1.2.255", "9", 1, 3, 0, 1, 10, 1},
        TVersionCase{"OlderBuild", MainReply(200, 1, 2, 4), "1.2.4", "200", 1, 2, 3, -1, 0, -200},
        TVersionCase{"ZeroPartsInText", MainReply(1, 10, 0, 255), "10.0.255", "1", 10, 0, 255, 0, 1, 0},
        TVersionCase{"CopOnlyReply", {0xA1, 0xC9, 0x0F, 0x02, 0xA6, 0x07, 0xA6}, "0.0.0", "7", 0, 0, 0, 0, 7, 0},
        // 0x8000 << 16 does not fit an int: the difference wraps, as does
        // INT_MIN minus 1.
        TVersionCase{"WrapsOnOverflow", MainReply(1, 0, 0, 1), "0.0.1", "1", 0x8000, 0, 0, INT_MAX, INT_MIN,
                     INT_MAX}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
