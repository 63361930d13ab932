// The FTP client's data connection: how it ends when the upload is cut, how
// long the client waits when the device never opens it, an abort from
// another thread, and how long an abort holds.
#include "simulator/UDeviceFtpServer.h"
#include "tests/support/UUnderWine.h"
#include "tests/upload/UFtpClientFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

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
  Client.Connect();
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_THAT([&] { Client.Store(Stream, "zarno.bin"); },
              testing::ThrowsMessage<EFtpError>("The FTP server did not open the data connection within 100 ms, "
                                                "nor answer STOR within a further 200 ms"));
  // 300 ms of waits; the bound leaves a loaded machine five times that, and
  // still fails a wait of the default 2 s or of the read time-out.
  const auto Waited = std::chrono::steady_clock::now() - Start;
  EXPECT_GE(Waited, 250ms) << "did not wait for the answer";
  EXPECT_LT(Waited, 1500ms) << "waited longer than the data-connect time-out and the set wait";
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
  const char* WineLimit = nullptr;  // set: why the case cannot run under Wine at all
};

void PrintTo(const TCutCase& C, std::ostream* Os) { *Os << C.Name; }

class TFtpClientCut : public testing::TestWithParam<TCutCase> {};

TEST_P(TFtpClientCut, EndsTheDataConnectionWithAReset)
{
  if (UnderWine() && GetParam().WineLimit)
    GTEST_SKIP() << GetParam().WineLimit;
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
  EXPECT_GE(Server.StoredSize(), StallAt);
  EXPECT_LT(Server.StoredSize(), static_cast<std::int64_t>(ImageSize));

  // Under Wine the server here reads through Wine's sockets, whose receive
  // ends a reset connection as if in order once the bytes before the reset
  // are read (Windows and Linux fail it as reset). That the Windows build's
  // cut resets is seen from Linux in tests/e2e/UWindowsCuts.sh.
  if (UnderWine())
    GTEST_SKIP() << "Wine's receive reads a reset connection as an orderly end, so this server cannot tell them apart";
  const std::vector<std::string> Log = Server.Log();
  EXPECT_THAT(Log, testing::Contains("<data reset>"));
  EXPECT_THAT(Log, testing::Not(testing::Contains("<data>")));
}

INSTANTIATE_TEST_SUITE_P(
    Upload, TFtpClientCut,
    testing::Values(
        // Ctrl+C in the command-line updater, the window closed during an upload.
        TCutCase{"Abort", [](TFtpClient&) {}, [](TFtpClient& C) { C.Abort(); }, "The FTP operation was cancelled"},
        // The device takes no data for the transfer time-out.
        // Seen under Wine: the close at the time-out leaves the write to the
        // stalled server of this same process pending for good. Against a
        // Linux device the Windows build's time-out ends the write and resets
        // (tests/e2e/UWindowsCuts.sh).
        TCutCase{"TransferTimeOut", [](TFtpClient& C) { C.SetTransferTimeout(500ms); }, [](TFtpClient&) {},
                 "The FTP server took no image data for 500 ms",
                 "under Wine the time-out's close does not end a write to a stalled server in the same process"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The data connection resets when it is closed, from its first byte on, and
// so does the system's close of it when the process dies. Two settings make
// that sure: the listener's, which Linux hands on to the connection it
// accepts, so that it covers a death between the accept and the set-up; and
// the accepted connection's own, for systems that do not hand it on. Each is
// read back here on its own socket: for the connection's, the listener's is
// turned off first, as such a system would have it.
struct TLingerCase {
  const char* Name;
  // Which socket's setting is read: the listener's, or else the accepted
  // one's, with the listener's turned off once it listens.
  bool ReadListener;
};

TEST(TFtpClient, SetsBothTheListenerAndTheAcceptedDataConnectionToReset)
{
  const TLingerCase Cases[] = {{"the listener", true}, {"the accepted connection", false}};
  for (const TLingerCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TDeviceFtpServer Server(TFtpServerScript{});
    TMemoryStream Stream;
    Fill(Stream, Pattern(1000));
    TFtpClient Client;
    Configure(Client, Server.Port());
    std::optional<asio::socket_base::linger> Read;
    TFtpClient::TDataSocketProbe Probe;
    Probe.Listening = [&](asio::ip::tcp::acceptor& Listener) {
      if (Case.ReadListener) {
        asio::socket_base::linger Linger;
        Listener.get_option(Linger);
        Read = Linger;
      } else {
        Listener.set_option(asio::socket_base::linger(false, 0));
      }
    };
    Probe.Accepted = [&](asio::ip::tcp::socket& Connection) {
      if (!Case.ReadListener) {
        asio::socket_base::linger Linger;
        Connection.get_option(Linger);
        Read = Linger;
      }
    };
    Client.SetDataSocketProbe(Probe);
    Client.Connect();
    Client.Store(Stream, "zarno.bin");
    Client.Disconnect();
    ASSERT_TRUE(Read.has_value()) << "the probe was not called";
    EXPECT_TRUE(Read->enabled());
    EXPECT_EQ(Read->timeout(), 0);
    EXPECT_EQ(Server.Stored(), Pattern(1000)) << "the whole image still ends in order";
  }
}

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

// An abort holds until the caller resets it: one that comes before Connect
// still stops the work it was meant for, and the closing it leaves pending
// while the client is idle does not strike the connection made after the
// reset.
TEST(TFtpClient, AnAbortHoldsUntilItIsReset)
{
  const std::string Cancelled = "The FTP operation was cancelled";
  struct TCase {
    const char* Name;
    std::function<void(TFtpClient&, TMemoryStream&)> Run;
    std::string Error;  // empty: the image reached the server
    int Sessions;                  // control connections the server saw
    std::vector<std::string> Log;  // what it was told, without PASS and PORT
  };
  const TCase Cases[] = {
      {"before Connect", [](TFtpClient& C, TMemoryStream&) { C.Abort(); C.Connect(); }, Cancelled, 0, {}},
      {"between Connect and Store",
       [](TFtpClient& C, TMemoryStream& S) {
         C.Connect();
         C.Abort();
         C.Store(S, "zarno.bin");
       },
       Cancelled,
       1,
       {"USER zarno", "TYPE I"}},
      {"reset before Connect",
       [](TFtpClient& C, TMemoryStream& S) {
         C.Abort();
         C.ResetAbort();
         C.Connect();
         C.Store(S, "zarno.bin");
       },
       "",
       1,
       {"USER zarno", "TYPE I", "STOR zarno.bin", "<data>", "QUIT"}},
      {"while idle after an upload, then reset",
       [](TFtpClient& C, TMemoryStream& S) {
         C.Connect();
         C.Disconnect();
         C.Abort();
         C.ResetAbort();
         C.Connect();
         C.Store(S, "zarno.bin");
       },
       "",
       2,
       {"USER zarno", "TYPE I", "QUIT", "USER zarno", "TYPE I", "STOR zarno.bin", "<data>", "QUIT"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TDeviceFtpServer Server(TFtpServerScript{});
    TFtpClient Client;
    Configure(Client, Server.Port());
    TMemoryStream Stream;
    Fill(Stream, Pattern(1000));
    std::string Error;
    try {
      Case.Run(Client, Stream);
    } catch (const EFtpError& E) {
      Error = E.what();
      EXPECT_EQ(E.Kind(), TFtpFailure::Cancelled);
    }
    Client.Disconnect();
    EXPECT_EQ(Error, Case.Error);
    ASSERT_TRUE(Server.WaitForSessions(Case.Sessions, 60s));
    EXPECT_FALSE(Server.WaitForConnections(Case.Sessions + 1, 0ms));
    std::vector<std::string> Log;
    for (const std::string& Line : Server.Log())
      if (Line.rfind("PASS ", 0) != 0 && Line.rfind("PORT ", 0) != 0)
        Log.push_back(Line);
    EXPECT_EQ(Log, Case.Log);
    EXPECT_EQ(Server.Stored(), Case.Error.empty() ? Pattern(1000) : std::vector<std::uint8_t>{});
  }
}

}  // namespace
