// The FTP client's reading of the server's replies: the password masked in
// every quote, a reply's deadline and its cap.
#include "simulator/UDeviceFtpServer.h"
#include "tests/upload/UFtpClientFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The server's replies are quoted with the password masked; the client's own
// words and numbers never are, even where they hold the password's digits.
struct TMaskCase {
  const char* Name;
  const char* Password;
  std::function<void(TFtpServerScript&, TFtpClient&)> Setup;
  std::string Error;
};

class TFtpClientMasking : public testing::TestWithParam<TMaskCase> {};

TEST_P(TFtpClientMasking, OnlyTheServersWordsAreMasked)
{
  TFtpServerScript Script;
  TFtpClient Client;
  GetParam().Setup(Script, Client);
  TDeviceFtpServer Server(Script);
  const auto ReadTimeout = Client.ReadTimeout();
  const auto ReplyTimeout = Client.ReplyTimeout();
  const auto DataConnectTimeout = Client.DataConnectTimeout();
  Configure(Client, Server.Port(), ReadTimeout);
  Client.SetReplyTimeout(ReplyTimeout);
  Client.SetDataConnectTimeout(DataConnectTimeout);
  Client.SetPassword(GetParam().Password);
  TMemoryStream Stream;
  Fill(Stream, Pattern(1000));
  std::string Error;
  try {
    Client.Connect();
    Client.Store(Stream, "zarno.bin");
  } catch (const EFtpError& E) {
    Error = E.what();
  }
  Client.Disconnect();
  EXPECT_EQ(Error, GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, TFtpClientMasking,
    testing::Values(
        TMaskCase{"NoGreetingWithin200ms", "200",
                  [](TFtpServerScript& S, TFtpClient& C) {
                    S.Greeting.clear();
                    C.SetReadTimeout(200ms);
                  },
                  "No reply from the FTP server within 200 ms"},
        TMaskCase{"DataConnectTimeOutAndTheServersEcho", "100",
                  [](TFtpServerScript& S, TFtpClient& C) {
                    S.OpenDataConnection = false;
                    S.FinalReply = "425 No data connection within 100 ms";
                    C.SetDataConnectTimeout(100ms);
                  },
                  "The FTP server did not open the data connection within 100 ms: "
                  "425 No data connection within **** ms"},
        TMaskCase{"ADrippedReplyTimedOutAt180ms", "180",
                  [](TFtpServerScript& S, TFtpClient& C) {
                    S.Greeting = std::vector<std::string>(1000, "220-180 lines to come");
                    S.GreetingLineInterval = 20ms;
                    C.SetReplyTimeout(180ms);
                  },
                  "The FTP server did not complete its reply within 180 ms"},
        // The mask holds what it replaces: the search goes on behind it.
        TMaskCase{"PasswordOfStars", "****",
                  [](TFtpServerScript& S, TFtpClient&) { S.Replies["PASS"] = "530 Not ****, not *****"; },
                  "The FTP server refused the password: 530 Not ****, not *****"},
        TMaskCase{"EchoAtTheEndOfALongLine", "8000",
                  [](TFtpServerScript& S, TFtpClient&) {
                    S.Replies["PASS"] = "530 " + std::string(114, '.') + "8000";
                  },
                  // Masked before the line is cut to fit: no digit shows.
                  "The FTP server refused the password: 530 " + std::string(114, '.') + "**"},
        // A blank in the password echoed as a tab still shows as the password.
        TMaskCase{"EchoWithATabForABlank", "open sesame",
                  [](TFtpServerScript& S, TFtpClient&) { S.Replies["PASS"] = "530 Not open\tsesame"; },
                  "The FTP server refused the password: 530 Not ****"},
        TMaskCase{"EchoInAnInvalidReply", "8000",
                  [](TFtpServerScript& S, TFtpClient&) { S.Replies["PASS"] = "Password 8000?"; },
                  "The FTP server sent an invalid reply: Password ****?"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A reply takes its read time-out to begin and its reply time-out to end;
// a server that drips its lines, each within the read time-out, is cut off.
TEST(TFtpClient, AReplyDrippedLineByLineIsCutOffAtItsDeadline)
{
  TFtpServerScript Script;
  Script.Greeting = std::vector<std::string>(1000, "220-Still greeting");
  Script.Greeting.push_back("220 Ready");
  Script.GreetingLineInterval = 20ms;
  TDeviceFtpServer Server(Script);
  TFtpClient Client;
  Configure(Client, Server.Port(), 60s);
  Client.SetReplyTimeout(300ms);
  EXPECT_THAT([&] { Client.Connect(); },
              testing::ThrowsMessage<EFtpError>("The FTP server did not complete its reply within 300 ms"));
  EXPECT_FALSE(Client.Connected());
  EXPECT_TRUE(Server.WaitForSessions(1, 60s)) << "the connection is closed";
}

// Lines of a multi-line reply are not kept; a reply that goes on past the
// cap fails the connection instead of growing without end.
TEST(TFtpClient, AReplyLongerThanTheCapFailsTheConnection)
{
  TFtpServerScript Script;
  Script.Greeting = std::vector<std::string>(4000, "220-" + std::string(40, 'x'));
  TDeviceFtpServer Server(Script);
  TFtpClient Client;
  Configure(Client, Server.Port(), 60s);
  EXPECT_THAT([&] { Client.Connect(); },
              testing::ThrowsMessage<EFtpError>("The FTP server sent a reply longer than 64 KiB"));
  EXPECT_TRUE(Server.WaitForSessions(1, 60s)) << "the connection is closed";
}

}  // namespace
