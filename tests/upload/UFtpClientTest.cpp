// The FTP client against the scripted server: the command sequence the device
// sees, the bytes it stores, and every failure of the upload.
#include "package/UMemoryStream.h"
#include "device/UDeviceFtpServer.h"
#include "tests/support/USystemText.h"
#include "tests/support/UUnderWine.h"
#include "upload/UFtpClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using TAfterData = TFtpServerScript::TAfterData;

namespace {

constexpr char TestUser[] = "zarno";
constexpr char TestPassword[] = "7391";

// Bytes that differ from chunk to chunk, so a lost, doubled or reordered chunk
// shows.
std::vector<std::uint8_t> Pattern(std::size_t Size)
{
  std::vector<std::uint8_t> Bytes(Size);
  std::uint32_t State = 0x12345678;
  for (auto& Byte : Bytes) {
    State = State * 1664525 + 1013904223;
    Byte = static_cast<std::uint8_t>(State >> 24);
  }
  return Bytes;
}

void Fill(TMemoryStream& Stream, const std::vector<std::uint8_t>& Bytes)
{
  Stream.Write(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  Stream.SetPosition(Bytes.size() / 2);  // Store must rewind
}

// The PORT argument ends with a port the system chose: keep the address only.
std::vector<std::string> Normalised(std::vector<std::string> Log)
{
  for (std::string& Line : Log)
    if (Line.rfind("PORT 127,0,0,1,", 0) == 0)
      Line = "PORT 127,0,0,1,*";
  return Log;
}

// Time-outs are short only where a test waits for one to run out; elsewhere
// they only guard against a hang.
void Configure(TFtpClient& Client, std::uint16_t Port, TFtpClient::TDuration ReadTimeout = 60s,
               TFtpClient::TDuration DataConnectTimeout = 60s)
{
  Client.SetHost("127.0.0.1");
  Client.SetPort(Port);
  Client.SetUsername(TestUser);
  Client.SetPassword(TestPassword);
  Client.SetReadTimeout(ReadTimeout);
  Client.SetDataConnectTimeout(DataConnectTimeout);
}

// What a test waits for when the server never opens the data connection.
constexpr TFtpClient::TDuration NoDataConnectionWait = 100ms;

TFtpClient::TDuration DataConnectTimeoutFor(const TFtpServerScript& Script)
{
  return Script.OpenDataConnection ? 60s : NoDataConnectionWait;
}

const std::vector<std::string> LoginAndType{"USER zarno", "PASS 7391", "TYPE I"};

std::vector<std::string> operator+(std::vector<std::string> A, const std::vector<std::string>& B)
{
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

struct TScenario {
  std::string Name;
  TFtpServerScript Script;
  std::string Error;         // empty: the upload succeeds
  bool ErrorIsPrefix = false;  // the rest is the system's socket error text
  std::vector<std::string> Log;
  bool FailsAtConnect = false;
  std::size_t ImageSize = 100000;
  std::string RemoteName = "zarno.bin";
  TFtpClient::TDuration ReadTimeout = 60s;
};

TFtpServerScript With(std::function<void(TFtpServerScript&)> Change)
{
  TFtpServerScript Script;
  Change(Script);
  return Script;
}

const std::vector<std::string> Upload{"PORT 127,0,0,1,*", "STOR zarno.bin", "<data>"};

std::vector<TScenario> Scenarios()
{
  return {
      {"Normal", {}, "", false, LoginAndType + Upload + std::vector<std::string>{"QUIT"}},
      {"ImageOfOneByte", {}, "", false, LoginAndType + Upload + std::vector<std::string>{"QUIT"}, false, 1},
      {"ImageOfExactChunks", {}, "", false, LoginAndType + Upload + std::vector<std::string>{"QUIT"}, false, 3 * 32768},
      // Still in the system's buffers when the client closes: the close
      // delivers it, and the end of it, in order.
      {"LargeImage", {}, "", false, LoginAndType + Upload + std::vector<std::string>{"QUIT"}, false,
       16 * 1024 * 1024},
      {"NoPasswordAfter230",
       With([](auto& S) { S.Replies["USER"] = "230 Logged in"; }),
       "", false, {"USER zarno", "TYPE I", "PORT 127,0,0,1,*", "STOR zarno.bin", "<data>", "QUIT"}},
      {"PreliminaryGreeting",
       With([](auto& S) { S.Greeting = {"120 Ready in a moment", "220 Ready"}; }),
       "", false, LoginAndType + Upload + std::vector<std::string>{"QUIT"}},
      {"MultiLineRepliesAndEmptyLines",
       With([](auto& S) {
         S.Greeting = {"", "220-Welcome", "230 is not the end", "", "220 Ready"};
         S.Replies["PASS"] = "230-Logged in\r\n230 Go ahead";
       }),
       "", false, LoginAndType + Upload + std::vector<std::string>{"QUIT"}},
      {"FinalReply250", With([](auto& S) { S.FinalReply = "250 Stored"; }), "", false,
       LoginAndType + Upload + std::vector<std::string>{"QUIT"}},
      {"OrderlyCloseAfterTheData", With([](auto& S) { S.AfterData = TAfterData::Close; }), "", false,
       LoginAndType + Upload},
      {"GreetingNot220", With([](auto& S) { S.Greeting = {"554 No service"}; }),
       "The FTP server refused the connection: 554 No service", false, {}, true},
      {"TwoPreliminaryGreetings", With([](auto& S) { S.Greeting = {"120 Wait", "120 Wait", "220 Ready"}; }),
       "The FTP server refused the connection: 120 Wait", false, {}, true},
      {"InvalidGreeting", With([](auto& S) { S.Greeting = {"HELLO"}; }),
       "The FTP server sent an invalid reply: HELLO", false, {}, true},
      {"Greeting421", With([](auto& S) { S.Greeting = {"421 Too many users"}; }),
       "The FTP server closed the connection: 421 Too many users", false, {}, true},
      {"NeverGreets", With([](auto& S) { S.Greeting.clear(); }),
       "No reply from the FTP server within 200 ms", false, {}, true, 100000, "zarno.bin", 200ms},
      {"UserRefused", With([](auto& S) { S.Replies["USER"] = "530 Not allowed"; }),
       "The FTP server refused the user name: 530 Not allowed", false, {"USER zarno", "QUIT"}, true},
      {"AccountWanted", With([](auto& S) { S.Replies["PASS"] = "332 Need account for login"; }),
       "The FTP server wants an account, and none is configured: 332 Need account for login", false,
       {"USER zarno", "PASS 7391", "QUIT"}, true},
      {"PasswordEchoedInTheRefusal", With([](auto& S) { S.Replies["PASS"] = "530 Password 7391 is wrong"; }),
       "The FTP server refused the password: 530 Password **** is wrong", false,
       {"USER zarno", "PASS 7391", "QUIT"}, true},
      {"TypeRefused", With([](auto& S) { S.Replies["TYPE"] = "504 Not that type"; }),
       "The FTP server refused the binary transfer type: 504 Not that type", false,
       LoginAndType + std::vector<std::string>{"QUIT"}, true},
      {"Pass421ClosesWithoutQuit", With([](auto& S) { S.Replies["PASS"] = "421 Shutting down"; }),
       "The FTP server closed the connection: 421 Shutting down", false, {"USER zarno", "PASS 7391"}, true},
      {"PortRefused", With([](auto& S) { S.Replies["PORT"] = "500 Illegal PORT command"; }),
       "The FTP server refused the data port: 500 Illegal PORT command", false,
       LoginAndType + std::vector<std::string>{"PORT 127,0,0,1,*", "QUIT"}},
      {"StorRefused", With([](auto& S) { S.Replies["STOR"] = "550 Permission denied"; }),
       "The FTP server refused to store zarno.bin: 550 Permission denied", false,
       LoginAndType + std::vector<std::string>{"PORT 127,0,0,1,*", "STOR zarno.bin", "QUIT"}},
      {"Stor421", With([](auto& S) { S.Replies["STOR"] = "421 Timeout"; }),
       "The FTP server closed the connection: 421 Timeout", false,
       LoginAndType + std::vector<std::string>{"PORT 127,0,0,1,*", "STOR zarno.bin"}},
      // The 425 comes after the client's data-connect time-out and is quoted:
      // the client waited for it.
      {"NoDataConnection",
       With([](auto& S) {
         S.OpenDataConnection = false;
         S.FinalReply = "425 Cannot open data connection";
         S.FinalReplyDelay = 400ms;
       }),
       "The FTP server did not open the data connection within 100 ms: 425 Cannot open data connection", false,
       LoginAndType + std::vector<std::string>{"PORT 127,0,0,1,*", "STOR zarno.bin", "QUIT"}},
      {"FinalReplyRefuses", With([](auto& S) { S.FinalReply = "451 Local error in processing"; }),
       "The FTP server did not confirm the upload of zarno.bin: 451 Local error in processing", false,
       LoginAndType + Upload + std::vector<std::string>{"QUIT"}},
      {"ControlResetAfterTheData", With([](auto& S) { S.AfterData = TAfterData::Reset; }),
       "The connection to the FTP server failed: " + SystemText(asio::error::connection_reset), false,
       LoginAndType + Upload},
      // Large enough that the reset comes while the client still writes.
      {"DataResetDuringTheTransfer", With([](auto& S) { S.ResetDataAfter = 65536; }),
       "Sending the image failed: ", true,
       LoginAndType + std::vector<std::string>{"PORT 127,0,0,1,*", "STOR zarno.bin", "QUIT"}, false,
       32 * 1024 * 1024},
      // A line break would end STOR and smuggle in a command of its own.
      {"RemoteNameWithLineBreak", {}, "The remote file name contains a line break", false,
       LoginAndType + std::vector<std::string>{"QUIT"}, false, 100000, "zarno.bin\r\nDELE zarno.bin"},
  };
}

class TFtpClientScenario : public testing::TestWithParam<TScenario> {};

TEST_P(TFtpClientScenario, SequenceStoredBytesAndOutcome)
{
  const TScenario& Row = GetParam();
  TDeviceFtpServer Server(Row.Script);
  const std::vector<std::uint8_t> Image = Pattern(Row.ImageSize);
  TMemoryStream Stream;
  Fill(Stream, Image);

  TFtpClient Client;
  Configure(Client, Server.Port(), Row.ReadTimeout, DataConnectTimeoutFor(Row.Script));
  std::string Error;
  bool Connected = false;
  try {
    Client.Connect();
    Connected = true;
    EXPECT_TRUE(Client.Connected());
    Client.Store(Stream, Row.RemoteName);
  } catch (const EFtpError& E) {
    Error = E.what();
  }
  Client.Disconnect();
  EXPECT_FALSE(Client.Connected());
  ASSERT_TRUE(Server.WaitForSessions(1, 60s));

  if (Row.ErrorIsPrefix)
    EXPECT_EQ(Error.substr(0, Row.Error.size()), Row.Error) << Error;
  else
    EXPECT_EQ(Error, Row.Error);
  EXPECT_EQ(Error.find(TestPassword), std::string::npos);
  EXPECT_EQ(Connected, !Row.FailsAtConnect);
  EXPECT_EQ(Normalised(Server.Log()), Row.Log);
  if (Row.Error.empty()) {
    EXPECT_TRUE(Server.Stored() == Image) << "stored " << Server.Stored().size() << " bytes";
    EXPECT_EQ(Stream.Position(), Stream.Size());
  }
}

INSTANTIATE_TEST_SUITE_P(Upload, TFtpClientScenario, testing::ValuesIn(Scenarios()),
                         [](const auto& Info) { return Info.param.Name; });

// The kind of each failure a user can act on, which the command-line updater
// turns into what to do.
struct TKindCase {
  const char* Name;
  std::function<void(TFtpServerScript&)> Change;
  TFtpFailure Kind;
  std::size_t ImageSize = 1000;
};

class TFtpClientFailureKind : public testing::TestWithParam<TKindCase> {};

TEST_P(TFtpClientFailureKind, SaysWhichFailureItWas)
{
  TFtpServerScript Script;
  GetParam().Change(Script);
  TDeviceFtpServer Server(Script);
  TMemoryStream Stream;
  Fill(Stream, Pattern(GetParam().ImageSize));
  TFtpClient Client;
  Configure(Client, Server.Port(), Script.Greeting.empty() ? 200ms : 60s, DataConnectTimeoutFor(Script));
  std::optional<TFtpFailure> Kind;
  try {
    Client.Connect();
    Client.Store(Stream, "zarno.bin");
  } catch (const EFtpError& E) {
    Kind = E.Kind();
  }
  Client.Disconnect();
  EXPECT_EQ(Kind, GetParam().Kind);
}

INSTANTIATE_TEST_SUITE_P(
    Upload, TFtpClientFailureKind,
    testing::Values(
        TKindCase{"UserRefused", [](auto& S) { S.Replies["USER"] = "530 Not allowed"; }, TFtpFailure::LoginRefused},
        TKindCase{"PasswordRefused", [](auto& S) { S.Login = TFtpServerLogin{TestUser, "0000"}; },
                  TFtpFailure::LoginRefused},
        TKindCase{"AccountWanted", [](auto& S) { S.Replies["PASS"] = "332 Account?"; }, TFtpFailure::LoginRefused},
        TKindCase{"TypeRefused", [](auto& S) { S.Replies["TYPE"] = "504 No"; }, TFtpFailure::Other},
        TKindCase{"NameRefused", [](auto& S) { S.StoreNames = {"image.cop"}; }, TFtpFailure::StoreRefused},
        TKindCase{"NoDataConnection", [](auto& S) { S.OpenDataConnection = false; },
                  TFtpFailure::NoDataConnection},
        TKindCase{"DataReset", [](auto& S) { S.ResetDataAfter = 65536; }, TFtpFailure::TransferBroken,
                  32 * 1024 * 1024},
        TKindCase{"FinalReplyRefuses", [](auto& S) { S.FinalReply = "451 Flash failed"; },
                  TFtpFailure::NotConfirmed},
        TKindCase{"NeverGreets", [](auto& S) { S.Greeting.clear(); }, TFtpFailure::NoReply},
        TKindCase{"Stor421", [](auto& S) { S.Replies["STOR"] = "421 Bye"; }, TFtpFailure::ConnectionLost}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A device that neither opens the data connection nor answers STOR: the
// client waits out the data-connect time-out and then only briefly for the
// answer, and says so, though its read time-out is long.
TEST(TFtpClient, WaitsOnlyBrieflyForTheAnswerToStorAfterTheDataConnectTimeOut)
{
  TFtpServerScript Script;
  Script.OpenDataConnection = false;
  Script.FinalReplyDelay = 60s;
  TDeviceFtpServer Server(Script);
  TMemoryStream Stream;
  Fill(Stream, Pattern(1000));
  TFtpClient Client;
  Configure(Client, Server.Port(), 60s, NoDataConnectionWait);
  Client.SetNoDataReplyWait(200ms);
  EXPECT_EQ(Client.NoDataReplyWait(), 200ms);
  Client.Connect();
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_THAT([&] { Client.Store(Stream, "zarno.bin"); },
              testing::ThrowsMessage<EFtpError>("The FTP server did not open the data connection within 100 ms, "
                                                "nor answer STOR within a further 200 ms"));
  EXPECT_LT(std::chrono::steady_clock::now() - Start, 30s) << "waited for the read time-out";
  Client.Disconnect();
  EXPECT_EQ(TFtpClient().NoDataReplyWait(), 2000ms);
}

// Every way the client can cut an upload mid-send ends the data connection
// with a reset, never with the end of file that tells a device the image is
// whole. The device stalls after its first bytes, so the cut comes while the
// client still writes; the cut wakes it, and it reads on to the end.
struct TCutCase {
  const char* Name;
  std::function<void(TFtpClient&)> Setup;
  std::function<void(TFtpClient&)> Cut;  // from another thread, once the device has bytes
  std::string Error;
};

void PrintTo(const TCutCase& C, std::ostream* Os) { *Os << C.Name; }

class TFtpClientCut : public testing::TestWithParam<TCutCase> {};

TEST_P(TFtpClientCut, EndsTheDataConnectionWithAReset)
{
  if (UnderWine())
    GTEST_SKIP() << "under Wine the server reads a reset data connection as an orderly end";
  constexpr std::int64_t StallAt = 64 * 1024;
  const std::size_t ImageSize = 16 * 1024 * 1024;  // far more than the system's buffers hold
  TFtpServerScript Script;
  Script.StallDataAfter = StallAt;
  TDeviceFtpServer Server(Script);
  TMemoryStream Stream;
  Fill(Stream, Pattern(ImageSize));
  TFtpClient Client;
  Configure(Client, Server.Port());
  GetParam().Setup(Client);
  Client.Connect();
  auto Run = std::async(std::launch::async, [&]() -> std::string {
    try {
      Client.Store(Stream, "zarno.bin");
    } catch (const EFtpError& E) {
      return E.what();
    }
    return "";
  });
  const auto Deadline = std::chrono::steady_clock::now() + 60s;
  while (Server.StoredSize() < StallAt && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_GE(Server.StoredSize(), StallAt);
  GetParam().Cut(Client);
  ASSERT_EQ(Run.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(Run.get(), GetParam().Error);
  Client.Disconnect();
  ASSERT_TRUE(Server.WaitForSessions(1, 60s));

  const std::vector<std::string> Log = Server.Log();
  EXPECT_THAT(Log, testing::Contains("<data reset>"));
  EXPECT_THAT(Log, testing::Not(testing::Contains("<data>")));
  EXPECT_LT(Server.StoredSize(), static_cast<std::int64_t>(ImageSize));
}

INSTANTIATE_TEST_SUITE_P(
    Upload, TFtpClientCut,
    testing::Values(
        // Ctrl+C in the command-line updater, the window closed during an upload.
        TCutCase{"Abort", [](TFtpClient&) {}, [](TFtpClient& C) { C.Abort(); }, "The FTP operation was cancelled"},
        // The device takes no data for the transfer time-out.
        TCutCase{"TransferTimeOut", [](TFtpClient& C) { C.SetTransferTimeout(500ms); }, [](TFtpClient&) {},
                 "The FTP server took no image data for 500 ms"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TFtpClient, ANeverOpenedDataConnectionLeavesItsPortToTell)
{
  TFtpServerScript Script;
  Script.OpenDataConnection = false;
  TDeviceFtpServer Server(Script);
  TMemoryStream Stream;
  Fill(Stream, Pattern(1000));
  TFtpClient Client;
  Configure(Client, Server.Port(), 60s, NoDataConnectionWait);
  Client.Connect();
  EXPECT_THROW(Client.Store(Stream, "zarno.bin"), EFtpError);
  Client.Disconnect();
  ASSERT_TRUE(Server.WaitForSessions(1, 60s));
  const std::vector<std::string> Log = Server.Log();
  ASSERT_GE(Log.size(), 4u);
  EXPECT_NE(Client.DataPort(), 0);
  EXPECT_EQ(Log[3], "PORT 127,0,0,1," + std::to_string(Client.DataPort() >> 8) + "," +
                        std::to_string(Client.DataPort() & 0xFF));
}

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

  // Read as octal, "0300" would be device 192; as decimal it is no octet.
  Client.SetHost("127.0.0.0300");
  EXPECT_THROW(Client.Connect(), EFtpError);
  EXPECT_FALSE(Ten.WaitForSessions(2, 0ms)) << "nothing more reached the device";
  EXPECT_TRUE(Eight.Log().empty());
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

// Abort comes from another thread while the client waits in Connect (no
// greeting) or in Store (no data connection, no final reply); the step ends
// at once although its time-outs are long.
TEST(TFtpClient, AbortFromAnotherThreadCutsTheWaitingStep)
{
  for (const bool DuringStore : {false, true}) {
    SCOPED_TRACE(DuringStore ? "store" : "connect");
    TFtpServerScript Script;
    if (DuringStore) {
      Script.OpenDataConnection = false;
      Script.FinalReplyDelay = 60s;
    } else {
      Script.Greeting.clear();
    }
    TDeviceFtpServer Server(Script);
    TFtpClient Client;
    Configure(Client, Server.Port(), 60s);
    Client.SetDataConnectTimeout(60s);
    TMemoryStream Stream;
    Fill(Stream, Pattern(1000));
    if (DuringStore)
      Client.Connect();
    auto Run = std::async(std::launch::async, [&]() -> std::string {
      try {
        if (DuringStore)
          Client.Store(Stream, "zarno.bin");
        else
          Client.Connect();
      } catch (const EFtpError& E) {
        return E.what();
      }
      return "";
    });
    // Once the server has the connection (or the STOR), the step waits.
    if (DuringStore)
      ASSERT_TRUE(Server.WaitForCommand("STOR", 60s));
    else
      ASSERT_TRUE(Server.WaitForConnections(1, 60s));
    const auto Start = std::chrono::steady_clock::now();
    Client.Abort();
    ASSERT_EQ(Run.wait_for(60s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, 30s) << "the step waited out its time-out";
    EXPECT_EQ(Run.get(), "The FTP operation was cancelled");
    Client.Disconnect();
    EXPECT_FALSE(Client.Connected());
  }
}

}  // namespace
