// "Check FW Versions" in the window, against the simulated device on loopback.
#include "app/UMain.h"
#include "simulator/UVersionResponder.h"
#include "tests/app/UErrorBoxRecorder.h"
#include "tests/app/UTypeAddress.h"
#include "tests/support/UQtPrinters.h"
#include "tests/support/USystemText.h"
#include "tests/support/UUnderWine.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class VersionDisplay : public ::testing::Test {
protected:
  explicit VersionDisplay(const asio::ip::address_v4& DeviceAddress = asio::ip::address_v4::loopback())
    : Device(0, DeviceAddress), Form(Seams()), Button(Form.findChild<QPushButton*>(QStringLiteral("VersionButton")))
  {
  }

  TFormMainSeams Seams()
  {
    TFormMainSeams S;
    S.LocalAddressLookup = [] { return std::string("127.0.0.1"); };
    S.VersionPort = Device.Port();
    // The protocol's waits pass on a fake tick that each pump call moves on.
    S.VersionTick = [this] { return Tick; };
    S.VersionPump = [this](std::chrono::microseconds) {
      Device.Settle();
      Tick += 5;
    };
    return S;
  }

  void Answer(const Bytes& Reply)
  {
    Device.ScriptHandshakes({}, TResponderAnswer::Code(0xA1));
    Device.ScriptRequests({}, TResponderAnswer::Raw(Reply));
  }

  QStringList Display() const
  {
    return {Form.EditMainVersion->text(), Form.EditCopVersion->text(), Form.LabelStatus->text()};
  }

  TVersionResponder Device;
  std::uint32_t Tick = 1000;
  TFormMain Form;
  QPushButton* Button = nullptr;
};

struct TDisplayCase {
  const char* Name;
  Bytes Reply;  // empty: the device stays silent
  QStringList Shown;
};

TEST_F(VersionDisplay, ShowsWhatTheDeviceAnswered)
{
  const QString Failed = QStringLiteral("Connection failed.");
  const QString Got = QStringLiteral("Successfully got the Zarno versions.");
  const QString None = QStringLiteral("Not Specified");
  const TDisplayCase Cases[] = {
    {"main and co-processor", {0xA1, 0xC9, 0x0F, 0x05, 0xA6, 3, 1, 2, 10, 0xA6}, {"1.2.10", "3", Got}},
    {"co-processor only", {0xA1, 0xC9, 0x0F, 0x02, 0xA6, 7, 0xA6}, {"Old version", "7", Got}},
    {"co-processor 0", {0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0, 1, 2, 3, 0xA6}, {None, None, Failed}},
    {"main 10.0.255", {0xA1, 0xC9, 0x0F, 0x05, 0xA6, 255, 10, 0, 255, 0xA6}, {"10.0.255", "255", Got}},
    {"silence", {}, {None, None, Failed}},
  };
  TypeDeviceAddress(Form, "127", "0", "0", "1");
  for (const TDisplayCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (Case.Reply.empty()) {
      Device.ScriptHandshakes({}, TResponderAnswer::Silence());
    } else {
      Answer(Case.Reply);
    }
    Button->click();
    EXPECT_EQ(Display(), Case.Shown);
  }
}

TEST_F(VersionDisplay, ClickBeforeAnyAddressSendsNothingAndReportsFailure)
{
  Answer({0xA1, 0xC9, 0x0F, 0x02, 0xA6, 7, 0xA6});
  Button->click();
  EXPECT_EQ(Device.Received().size(), 0u);
  EXPECT_EQ(Display(), (QStringList{"Not Specified", "Not Specified", "Connection failed."}));
}

TEST_F(VersionDisplay, AnErrorOfTheQueryGoesToTheErrorBoxAndLeavesTheDisplay)
{
  TypeDeviceAddress(Form, "127", "0", "0", "1");
  Answer({0xA1, 0xC9, 0x0F, 0x02, 0xA6, 7, 0xA6});
  Button->click();
  const QStringList Before = Display();
  ASSERT_EQ(Before.back(), QStringLiteral("Successfully got the Zarno versions."));

  TErrorBoxRecorder Box;
  // An empty box makes two dots in a row: looked up as a name, which fails.
  const std::size_t Sent = Device.Received().size();
  TypeDeviceAddress(Form, "127", "0", "", "1");
  Button->click();
  ASSERT_EQ(Box.Texts.size(), 1);
  EXPECT_EQ(Device.Received().size(), Sent) << "no datagram when the open fails";
  EXPECT_EQ(Display(), Before);

  // A datagram longer than the receive buffer is a socket error.
  TypeDeviceAddress(Form, "127", "0", "0", "1");
  Device.ScriptHandshakes({}, TResponderAnswer::Raw(Bytes(1001, 0xA1)));
  Button->click();
  ASSERT_EQ(Box.Texts.size(), 2);
  EXPECT_EQ(Box.Texts.back(), QString::fromStdString(SystemText(asio::error::message_size) + "."));
  EXPECT_EQ(Display(), Before);
  EXPECT_TRUE(Button->isEnabled()) << "the window stays usable";
}

// The device on a loopback address of its own, as on a site; Wine gives a
// simulated device none but 127.0.0.1.
const char* OwnLastOctet() { return UnderWine() ? "1" : "37"; }

class VersionDisplayElsewhere : public VersionDisplay {
protected:
  VersionDisplayElsewhere() : VersionDisplay(asio::ip::make_address_v4(std::string("127.0.0.") + OwnLastOctet())) {}
};

// The device refuses the request in the first attempt and again in the one
// retry, with a frame whose fixed offsets hold versions: the query failed,
// so the window shows none of them.
TEST_F(VersionDisplayElsewhere, AReplyRefusedInBothAttemptsShowsConnectionFailed)
{
  Answer({0x00, 0xC9, 0x0F, 0x05, 0xA6, 3, 1, 2, 10, 0xA6});
  TypeDeviceAddress(Form, "127", "0", "0", OwnLastOctet());
  Button->click();
  Device.Settle();
  EXPECT_EQ(Device.Count(TDatagramKind::Handshake), 2u);
  EXPECT_EQ(Device.Count(TDatagramKind::Request), 2u) << "the first attempt and its one retry";
  EXPECT_EQ(Display(), (QStringList{"Not Specified", "Not Specified", "Connection failed."}));
}

}  // namespace
