// The FTP client against the scripted server: the command sequence the device
// sees, the bytes it stores, and the kind of every failure of the upload.
#include "simulator/UDeviceFtpServer.h"
#include "tests/support/USystemText.h"
#include "tests/support/UUnderWine.h"
#include "tests/upload/UFtpClientFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using TAfterData = TFtpServerScript::TAfterData;

namespace {

// The PORT argument ends with a port the system chose: keep the address only.
std::vector<std::string> Normalised(std::vector<std::string> Log)
{
  // The list is a copy, so the server's own log stays as it was. The test at position 0 asks for a
  // prefix: "PORT 127,0,0,1,195,80" becomes "PORT 127,0,0,1,*", while a PORT that names another
  // address is left alone and then fails the comparison with the expected log.
  for (std::string& Line : Log)
    if (Line.rfind("PORT 127,0,0,1,", 0) == 0)
      Line = "PORT 127,0,0,1,*";
  return Log;
}

// Derived from the script so that no row has to state it: only a server that withholds the data
// connection makes the client wait the time out, and then it is 100 ms instead of a minute.
TFtpClient::TDuration DataConnectTimeoutFor(const TFtpServerScript& Script)
{
  return Script.OpenDataConnection ? 60s : NoDataConnectionWait;
}

// The log holds the password as sent, so this must agree with TestUser and TestPassword, which
// Configure hands to the client.
const std::vector<std::string> LoginAndType{"USER zarno", "PASS 7391", "TYPE I"};

// Lets the rows put an expected log together from shared parts. A is taken by value, so
// LoginAndType and Upload are never changed. A bare brace list cannot be an operand of +, which is
// why the rows spell out the vector type around "QUIT".
std::vector<std::string> operator+(std::vector<std::string> A, const std::vector<std::string>& B)
{
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// One upload from Connect to Disconnect and what must come of it. Rows fill the fields by position
// and leave off the tail, so a new field belongs at the end: in ImageOfOneByte the closing "false,
// 1" is FailsAtConnect and ImageSize.
struct TScenario {
  std::string Name;
  TFtpServerScript Script;
  std::string Error;         // empty: the upload succeeds
  bool ErrorIsPrefix = false;  // the rest is the system's socket error text
  // The whole log after Normalised, in order. A log without "QUIT" means that the client must
  // close without sending it, as after a 421.
  std::vector<std::string> Log;
  // Tells a failure inside Connect from one inside Store. It is checked against whether Connect
  // returned.
  bool FailsAtConnect = false;
  // Three whole chunks of 32768 bytes, 98304 in all, and a short last one of 1696.
  std::size_t ImageSize = 100000;
  std::string RemoteName = "zarno.bin";
  TFtpClient::TDuration ReadTimeout = 60s;
};

// Starts from a default script each time, so a row states only its departure from a normal server
// and no change leaks into another row.
TFtpServerScript With(std::function<void(TFtpServerScript&)> Change)
{
  TFtpServerScript Script;
  Change(Script);
  return Script;
}

// Fits only rows that keep the default RemoteName. "<data>" stands for a transfer that ran to its
// end: the row whose data connection is reset midway expects no such entry.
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
         // Empty lines are skipped, before the reply as well as within it. "230 " has the form of
         // a last line but not the code that "220-" opened with, so the greeting goes on until
         // "220 Ready".
         S.Greeting = {"", "220-Welcome", "230 is not the end", "", "220 Ready"};
         // Two lines in one reply. A client that stopped at the first would take the second for
         // the answer to TYPE, and each later reply would be off by one.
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
         // Longer than the 100 ms data-connect wait, yet far below the 60 s read time-out, so it
         // is the first wait that runs out and not the second.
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
  // Leaves the stream at its middle: with 100000 bytes, a Store that did not rewind would send
  // only the last 50000.
  Fill(Stream, Image);

  TFtpClient Client;
  Configure(Client, Server.Port(), Row.ReadTimeout, DataConnectTimeoutFor(Row.Script));
  std::string Error;
  bool Connected = false;
  try {
    Client.Connect();
    // Reached only if Connect did not throw, so a later failure in Store leaves it true.
    Connected = true;
    EXPECT_TRUE(Client.Connected());
    Client.Store(Stream, Row.RemoteName);
  } catch (const EFtpError& E) {
    // Only the client's own error type is an expected outcome; any other exception leaves the test
    // body and fails the test.
    Error = E.what();
  }
  // Runs after success and failure alike, so it must also bear a connection that is already
  // closed. On a live connection this is where "QUIT" enters the log.
  Client.Disconnect();
  EXPECT_FALSE(Client.Connected());
  // The log and the stored bytes are read only after the session has ended, or they might still be
  // growing. Without that the checks below mean nothing, hence ASSERT.
  ASSERT_TRUE(Server.WaitForSessions(1, 60s));

  // Where the reset is read as an orderly end, the store ends as after a
  // device's orderly close: as though the image had been acknowledged.
  if (UnderWine() && Row.Script.AfterData == TFtpServerScript::TAfterData::Reset && Error.empty())
    GTEST_SKIP() << "Wine's receive may read a reset connection as an orderly end, so this client cannot tell them apart";
  // An error shorter than the prefix simply compares unequal, and the full text is printed on a
  // mismatch.
  if (Row.ErrorIsPrefix)
    EXPECT_EQ(Error.substr(0, Row.Error.size()), Row.Error) << Error;
  else
    EXPECT_EQ(Error, Row.Error);
  // Holds for every row, but bites where the server echoes the password: "530 Password 7391 is
  // wrong" must come out with **** in its place.
  EXPECT_EQ(Error.find(TestPassword), std::string::npos);
  EXPECT_EQ(Connected, !Row.FailsAtConnect);
  EXPECT_EQ(Normalised(Server.Log()), Row.Log);
  if (Row.Error.empty()) {
    // Compared inside EXPECT_TRUE so that a mismatch prints a size and not up to 16 MiB of bytes.
    EXPECT_TRUE(Server.Stored() == Image) << "stored " << Server.Stored().size() << " bytes";
    // ProgressTick goes by the stream's position and stops at its end, so a successful Store must
    // leave it there.
    EXPECT_EQ(Stream.Position(), Stream.Size());
  }
}

// GoogleTest builds the test names from Name, so each must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Upload, TFtpClientScenario, testing::ValuesIn(Scenarios()),
                         [](const auto& Info) { return Info.param.Name; });

// The kind of each failure a user can act on, which the command-line updater
// turns into what to do.
struct TKindCase {
  const char* Name;
  std::function<void(TFtpServerScript&)> Change;
  TFtpFailure Kind;
  // Enough unless the transfer itself must break: a reset after 65536 bytes would never come with
  // an image of 1000, so DataReset asks for 32 MiB.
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
  // Rows carry no time-outs here, so an empty greeting is what marks the one case that has to wait
  // for the read time-out.
  Configure(Client, Server.Port(), Script.Greeting.empty() ? 200ms : 60s, DataConnectTimeoutFor(Script));
  // Stays empty if nothing is thrown, and an empty optional equals no kind, so an upload that
  // wrongly succeeds fails the check.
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

// A 421 outranks the command it answers: Stor421 is ConnectionLost, not StoreRefused.
// PasswordRefused changes the login the server expects instead of scripting a reply, and
// NameRefused likewise limits the names it stores.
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

}  // namespace
