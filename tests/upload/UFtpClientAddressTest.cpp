// The FTP client's device: the one address a text names, and what the
// client says when it cannot reach it.
#include "simulator/UDeviceFtpServer.h"
#include "tests/support/USystemText.h"
#include "tests/upload/UFtpClientFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(TFtpClient, AnAddressWithTwoDotsInARowIsRefusedBeforeAnythingIsSent)
{
  TFtpClient Client;
  Client.SetHost("192.168..5");
  Client.SetUsername(TestUser);
  Client.SetPassword(TestPassword);
  try {
    Client.Connect();
    FAIL() << "connected";
  } catch (const EFtpError& E) {
    EXPECT_STREQ(E.what(),
                 "\"192.168..5\" is not a device address: a box is empty; each box takes a number from 0 to 255.");
  }
  EXPECT_FALSE(Client.Connected());
}

// Two devices side by side on loopback. A box holding "010" means device 10:
// the system's look-up would read it as octal and reach device 8.
TEST(TFtpClient, LeadingZerosReachTheDecimalDeviceAndNeverTheOctalOne)
{
  TDeviceFtpServer Ten({}, 0, asio::ip::make_address_v4("127.0.0.10"));
  TDeviceFtpServer Eight({}, Ten.Port(), asio::ip::make_address_v4("127.0.0.8"));
  TMemoryStream Stream;
  Fill(Stream, Pattern(1000));
  TFtpClient Client;
  Configure(Client, Ten.Port());
  Client.SetHost("127.0.0.010");
  Client.Connect();
  Client.Store(Stream, "zarno.bin");
  Client.Disconnect();
  ASSERT_TRUE(Ten.WaitForSessions(1, 60s));
  EXPECT_EQ(Ten.Stored(), Pattern(1000));
  EXPECT_TRUE(Eight.Log().empty());

  // Read as octal, "0300" would be device 192; as decimal it is no octet. An
  // octal reading would also fail (nobody listens there), but as a
  // connection refused: the refusal of the address is what tells them apart.
  Client.SetHost("127.0.0.0300");
  EXPECT_THAT([&] { Client.Connect(); },
              testing::ThrowsMessage<EFtpError>(
                  "\"127.0.0.0300\" is not a device address: each box takes a number from 0 to 255."));
  EXPECT_FALSE(Ten.WaitForSessions(2, 0ms)) << "nothing more reached the device";
  EXPECT_TRUE(Eight.Log().empty());
}

// The data connection of another host (here another loopback address) is
// closed unanswered: the image never goes to it, and the upload ends as one
// whose device never connected.
TEST(TFtpClient, ADataConnectionFromAnotherAddressNeverTakesTheImage)
{
  TFtpServerScript Script;
  Script.DataFrom = asio::ip::make_address_v4("127.0.0.34");
  TDeviceFtpServer Device(Script, 0, asio::ip::make_address_v4("127.0.0.33"));
  TMemoryStream Stream;
  Fill(Stream, Pattern(5000));
  TFtpClient Client;
  Configure(Client, Device.Port(), std::chrono::seconds(60), NoDataConnectionWait);
  Client.SetHost("127.0.0.33");
  Client.Connect();
  EXPECT_THROW(Client.Store(Stream, "zarno.bin"), EFtpError);
  EXPECT_TRUE(Device.Stored().empty());
}

// A name with two addresses, of which only the second has an FTP server: the
// device is the first, the one the version query asked, and the firmware
// never goes to the other.
TEST(TFtpClient, ANameIsItsFirstAddressAndNoOtherIsTried)
{
  TDeviceFtpServer Second({}, 0, asio::ip::make_address_v4("127.0.0.72"));
  std::vector<std::string> Asked;
  TFtpClient Client;
  Configure(Client, Second.Port());
  Client.SetHost("rack-7.site");
  Client.SetNameLookUp([&Asked](const std::string& Name) {
    Asked.push_back(Name);
    return std::vector<TIPv4Octets>{{127, 0, 0, 71}, {127, 0, 0, 72}};
  });
  try {
    Client.Connect();
    FAIL() << "connected";
  } catch (const EFtpError& E) {
    EXPECT_EQ(E.Kind(), TFtpFailure::Unreachable);
    EXPECT_EQ(E.what(), "Cannot connect to rack-7.site (127.0.0.71) port " + std::to_string(Second.Port()) + ": " +
                            SystemText(asio::error::connection_refused));
  }
  EXPECT_EQ(Asked, std::vector<std::string>{"rack-7.site"});
  EXPECT_FALSE(Second.WaitForConnections(1, 0ms));
}

// The name's look-up fails: nothing is tried, and the system says why.
TEST(TFtpClient, ANameWithoutAnAddressIsNotFound)
{
  TFtpClient Client;
  Configure(Client, 21);
  Client.SetHost("rack-8.site");
  Client.SetNameLookUp([](const std::string&) { return std::vector<TIPv4Octets>{}; });
  try {
    Client.Connect();
    FAIL() << "connected";
  } catch (const EFtpError& E) {
    EXPECT_EQ(E.Kind(), TFtpFailure::Unreachable);
    EXPECT_EQ(E.what(), "Cannot find the device \"rack-8.site\": " + SystemText(asio::error::host_not_found));
  }
  EXPECT_FALSE(Client.Connected());
}

TEST(TFtpClient, ARefusedConnectionNamesHostAndPort)
{
  std::uint16_t Port = 0;
  {
    TDeviceFtpServer Closed({});
    Port = Closed.Port();
  }
  TFtpClient Client;
  Configure(Client, Port);
  try {
    Client.Connect();
    FAIL() << "connected";
  } catch (const EFtpError& E) {
    EXPECT_EQ(E.what(), "Cannot connect to 127.0.0.1 port " + std::to_string(Port) + ": " +
                            SystemText(asio::error::connection_refused));
  }
}

}  // namespace
