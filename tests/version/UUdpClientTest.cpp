// The UDP client against the fake device on loopback.
#include "simulator/UVersionResponder.h"
#include "version/UUdpClient.h"

#include "tests/support/USystemText.h"
#include "tests/support/UUnderWine.h"
#include "tests/version/ULookupFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Sent as a whole datagram; each one draws the next answer from the device's handshake script.
constexpr std::array<std::uint8_t, 1> Handshake{TVersionResponder::HandshakeByte};
// Long enough for a loopback answer on a loaded machine; a receive returns
// as soon as the datagram is there.
constexpr auto AnswerTimeout = 60s;

// GoogleTest builds a new fixture for each test, so no script, port or open socket carries over. A
// test scripts the device first, then opens the client, sends and receives.
class UdpClientTest : public ::testing::Test {
protected:
  // Open comes last because a setter that changes a value closes the client. Calling this again
  // therefore also restores the device's port after a test has changed it.
  void OpenToDevice()
  {
    Client.SetHost("127.0.0.1");
    Client.SetPort(Device.Port());
    Client.Open();
  }

  // Declared before Client, so the client is destroyed first, while the device still exists.
  TVersionResponder Device;
  TUdpClient Client;
};

TEST_F(UdpClientTest, ReceivesADatagramOfExactlyTheBufferSizeOverTheBufferStart)
{
  Bytes Answer(1000, 0x55);
  // The second answer is shorter than the first, so bytes left from the first show how much of the
  // buffer a receive writes.
  Device.ScriptHandshakes({TResponderAnswer::Raw(Answer), TResponderAnswer::Raw({0x01, 0x02})});
  OpenToDevice();
  std::array<std::uint8_t, 1000> Buffer{};

  Client.Send(Handshake);
  ASSERT_EQ(Client.Receive(Buffer, AnswerTimeout), 1000u);
  EXPECT_TRUE(std::all_of(Buffer.begin(), Buffer.end(), [](std::uint8_t B) { return B == 0x55; }));

  Client.Send(Handshake);
  ASSERT_EQ(Client.Receive(Buffer, AnswerTimeout), 2u);
  EXPECT_EQ(Buffer[0], 0x01);
  EXPECT_EQ(Buffer[1], 0x02);
  EXPECT_EQ(Buffer[2], 0x55);  // behind the datagram: as it was
}

TEST_F(UdpClientTest, DatagramLongerThanTheBufferRaises)
{
  // One byte more than the buffer holds; the test above shows that 1000 still fit.
  Device.ScriptHandshakes({TResponderAnswer::Raw(Bytes(1001, 0x55))});
  OpenToDevice();
  std::array<std::uint8_t, 1000> Buffer{};

  Client.Send(Handshake);
  try {
    Client.Receive(Buffer, AnswerTimeout);
    FAIL() << "no error";
  } catch (const std::system_error& Error) {
    EXPECT_EQ(Error.what(), SystemText(asio::error::message_size));
  }
  // A cut-off copy of the datagram would have left 0x55 here.
  EXPECT_EQ(Buffer, decltype(Buffer){});
}

TEST_F(UdpClientTest, NothingReceivedGivesZeroAndLeavesTheBuffer)
{
  // Silence, an answer from another port of the device's host, and a
  // closed client all give nothing.
  Device.ScriptHandshakes({TResponderAnswer::Silence(), TResponderAnswer::Code(0xA1).FromAnotherPort()},
                          TResponderAnswer::Code(0xA1));
  OpenToDevice();
  std::array<std::uint8_t, 1000> Buffer{};
  // Neither zero nor the 0xA1 of the answers, so both a cleared buffer and a stray write would
  // show.
  Buffer.fill(0x77);
  const auto Before = Buffer;

  Client.Send(Handshake);
  EXPECT_EQ(Client.Receive(Buffer, 20ms), 0u);
  Client.Send(Handshake);
  // Waits longer than for the silence, to give the foreign datagram time to arrive: zero then
  // means it was ignored, not late.
  EXPECT_EQ(Client.Receive(Buffer, 100ms), 0u);
  EXPECT_EQ(Buffer, Before);

  Client.Send(Handshake);  // answered from the device's own port
  EXPECT_EQ(Client.Receive(Buffer, AnswerTimeout), 1u);

  Client.Close();
  EXPECT_FALSE(Client.IsOpen());
  EXPECT_EQ(Client.Receive(Buffer, 20ms), 0u);
}

TEST_F(UdpClientTest, ChangingHostOrPortClosesTheClient)
{
  OpenToDevice();
  Client.SetHost("127.0.0.1");
  Client.SetPort(Device.Port());
  EXPECT_TRUE(Client.IsOpen()) << "same values";

  Client.SetPort(static_cast<std::uint16_t>(Device.Port() + 1));
  EXPECT_FALSE(Client.IsOpen());

  OpenToDevice();
  // The same address when read as decimal, but spelled differently, and that alone counts as a
  // change.
  Client.SetHost("127.000.000.001");
  EXPECT_FALSE(Client.IsOpen());
}

TEST_F(UdpClientTest, OpenReopensAndReachesTheDeviceFromANewPort)
{
  OpenToDevice();
  Client.Send(Handshake);
  Client.Open();
  Client.Send(Handshake);
  // Lets the device take in both datagrams before they are counted.
  Device.Settle();

  const auto Received = Device.Received();
  ASSERT_EQ(Received.size(), 2u);
  // A different source port shows that the second Open made a new socket.
  EXPECT_NE(Received[0].From.port(), Received[1].From.port());
  EXPECT_EQ(Received[1].From.address().to_string(), "127.0.0.1");
}

TEST_F(UdpClientTest, PortWithoutResponderRaisesOnReceive)
{
  // The host reports the closed port back to the connected socket; that is
  // a socket error, not silence.
  if (UnderWine())
    GTEST_SKIP() << "Wine does not pass the closed port on to the socket";
  std::uint16_t ClosedPort = 0;
  {
    // Port 0 lets the system pick a free port; the end of this block closes the probe, leaving
    // nothing listening there.
    asio::io_context Context;
    asio::ip::udp::socket Probe(Context, {asio::ip::address_v4::loopback(), 0});
    ClosedPort = Probe.local_endpoint().port();
  }
  Client.SetHost("127.0.0.1");
  Client.SetPort(ClosedPort);
  Client.Open();
  std::array<std::uint8_t, 1000> Buffer{};

  Client.Send(Handshake);
  try {
    Client.Receive(Buffer, AnswerTimeout);
    FAIL() << "no error";
  } catch (const std::system_error& Error) {
    EXPECT_EQ(Error.what(), SystemText(asio::error::connection_refused));
  }
}

TEST_F(UdpClientTest, HostThatCannotBeLookedUpRaisesAtOpen)
{
  // The top-level domain "invalid" is reserved and never resolves.
  Client.SetHost("zarno-device.invalid");
  Client.SetPort(Device.Port());
  try {
    Client.Open();
    FAIL() << "no error";
  } catch (const std::system_error& Error) {
    EXPECT_TRUE(IsLookupFailure(Error.what())) << Error.what();
  }
  EXPECT_FALSE(Client.IsOpen());
}

}  // namespace
