// The device simulator program on loopback: uploads in a row with the
// updater's own FTP client, clients that misbehave in between, and ports it
// cannot have.
#include "simulator/UDeviceFtpServer.h"
#include "package/UPackageWriter.h"
#include "stream/UMemoryStream.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/USimulatorProcess.h"
#include "tests/support/UTempFolder.h"
#include "tests/support/UUnderWine.h"
#include "upload/UFtpClient.h"

#include "ZarnoBuildSettings.h"
#include "ZarnoVersion.h"

#include <asio.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using asio::ip::tcp;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

const std::string Password = ZarnoBuildSettings::FtpPassword;

// A control connection typed by hand: one command line, one reply line.
class TRawFtp {
public:
  explicit TRawFtp(std::uint16_t Port)
  {
    Socket.connect({asio::ip::address_v4::loopback(), Port});
    Greeting = Reply();
  }

  std::string Reply()
  {
    asio::error_code Error;
    const std::size_t Length = asio::read_until(Socket, Input, "\r\n", Error);
    if (Error)
      return '<' + Error.message() + '>';
    std::string Line(asio::buffers_begin(Input.data()), asio::buffers_begin(Input.data()) + Length - 2);
    Input.consume(Length);
    return Line;
  }

  std::string Send(const std::string& Line)
  {
    asio::write(Socket, asio::buffer(Line + "\r\n"));
    return Reply();
  }

  // "PORT" for a listener of the client's own, and "STOR Name".
  void OpenStore(const std::string& Name)
  {
    Listener.open(tcp::v4());
    Listener.bind({asio::ip::address_v4::loopback(), 0});
    Listener.listen();
    const std::uint16_t Port = Listener.local_endpoint().port();
    ASSERT_EQ(Send("PORT 127,0,0,1," + std::to_string(Port / 256) + "," + std::to_string(Port % 256)).substr(0, 3), "200");
    ASSERT_EQ(Send("STOR " + Name).substr(0, 3), "150");
    Listener.accept(Data);
  }

  asio::io_context Io;
  tcp::socket Socket{Io};
  tcp::acceptor Listener{Io};
  tcp::socket Data{Io};
  asio::streambuf Input;
  std::string Greeting;
};

void ExpectReplies(TRawFtp& Client, const std::vector<std::pair<std::string, std::string>>& Exchange)
{
  for (const auto& [Command, Code] : Exchange)
    EXPECT_EQ(Client.Send(Command).substr(0, 3), Code) << Command;
}

void Login(TRawFtp& Client)
{
  ExpectReplies(Client, {{"USER zarno", "331"}, {"PASS " + Password, "230"}});
}

void Reset(tcp::socket& Socket)
{
  Socket.set_option(asio::socket_base::linger(true, 0));
  Socket.close();
}

// The package body, as the updater sends it.
Bytes Image(std::uint8_t Kind, const char* Tag, std::size_t PayloadSize)
{
  Bytes Payload(PayloadSize);
  for (std::size_t I = 0; I < PayloadSize; ++I)
    Payload[I] = static_cast<std::uint8_t>(I % 251);
  return MakePackageBody({Payload, Kind, 0, "sim", Tag});
}

void Upload(std::uint16_t Port, const Bytes& Image, const std::string& Name)
{
  TMemoryStream Stream;
  Stream.Write(Image.data(), static_cast<std::int64_t>(Image.size()));
  TFtpClient Client;
  Client.SetHost("127.0.0.1");
  Client.SetPort(Port);
  Client.SetUsername(ZarnoBuildSettings::FtpUser);
  Client.SetPassword(Password);
  Client.SetReadTimeout(60s);
  Client.Connect();
  Client.Store(Stream, Name);
  Client.Disconnect();
}

TEST(DeviceSimulator, TakesUploadsInARowAndOutlastsClientsThatMisbehave)
{
  TSimulatorProcess Simulator;

  {  // A wrong password, and commands before the login.
    TRawFtp Client(Simulator.FtpPort());
    EXPECT_EQ(Client.Greeting.substr(0, 3), "220");
    ExpectReplies(Client, {{"TYPE I", "530"},
                           {"PASS " + Password, "503"},
                           {"USER zarno", "331"},
                           {"PASS 0000", "530"},
                           {"STOR zarno.bin", "530"},
                           {"USER nobody", "331"},
                           {"PASS " + Password, "530"},
                           {"QUIT", "221"}});
  }
  {  // Unknown and malformed commands after a good login; then it just goes.
    TRawFtp Client(Simulator.FtpPort());
    Login(Client);
    ExpectReplies(Client, {{"FEAT", "502"},
                           {"", "502"},
                           {"\x01\xFE garbage", "502"},
                           {"TYPE A", "504"},
                           {"PORT 127,0,0,1", "501"},
                           {"PORT 127,0,0,1,300,1", "501"},
                           {"PORT 127,0,0,1,0,0", "501"},
                           {"PORT 127,0,0,2,4,1", "500"},  // not the client's own address
                           {"STOR zarno.bin", "425"},      // no PORT yet
                           {"STOR ../zarno.bin", "553"},
                           {"STOR /etc/zarno.bin", "553"},
                           {"STOR firmware.bin", "553"},
                           {"NOOP", "200"}});
  }
  const Bytes Main = Image(0, "AAPP", 100000);
  const Bytes Cop = Image(1, "CCOP", 70000);
  Upload(Simulator.FtpPort(), Main, "zarno.bin");
  Upload(Simulator.FtpPort(), Cop, "image.cop");

  {  // Some of an image, then both connections reset.
    TRawFtp Client(Simulator.FtpPort());
    Login(Client);
    Client.OpenStore("zarno.bin");
    asio::write(Client.Data, asio::buffer(Image(0, "AAPP", 5000)), asio::transfer_exactly(1000));
    Reset(Client.Data);
    Reset(Client.Socket);
  }
  {  // Some of an image with an orderly close: the checksum tells.
    TRawFtp Client(Simulator.FtpPort());
    Login(Client);
    Client.OpenStore("image.cop");
    asio::write(Client.Data, asio::buffer(Image(1, "CCOP", 5000).data(), 1000));
    Client.Data.close();
    EXPECT_EQ(Client.Reply().substr(0, 3), "226");
  }
  Upload(Simulator.FtpPort(), Cop, "imageBlack.cop");
  Upload(Simulator.FtpPort(), Main, "image.cop");

  const std::vector<std::string> Lines = Simulator.WaitForLines(6);
  ASSERT_EQ(Lines.size(), 6u) << ::testing::PrintToString(Lines);
  EXPECT_EQ(Lines[0], "zarno.bin: 100008 bytes, good");
  EXPECT_EQ(Lines[1], "image.cop: 70008 bytes, good");
  EXPECT_EQ(Lines[2].substr(0, 11), "zarno.bin: ");
  // Wine's receive ends a reset connection as if in order once it has read
  // the bytes before the reset (Windows and Linux fail it as reset); the
  // checksum tells then. The Windows build's own reset is seen from Linux in
  // tests/e2e/UWindowsCuts.sh.
  const bool SeenAsOrderly = Lines[2].ends_with(" bytes, bad: checksum mismatch; kept aside as zarno.bin.bad");
  EXPECT_TRUE(Lines[2].ends_with(" bytes, incomplete: the data connection was reset; not kept") ||
              (UnderWine() && SeenAsOrderly))
      << Lines[2];
  EXPECT_EQ(Lines[3], "image.cop: 1000 bytes, bad: checksum mismatch; kept aside as image.cop.bad");
  EXPECT_EQ(Lines[4], "imageBlack.cop: 70008 bytes, good");
  EXPECT_EQ(Lines[5], "image.cop: 100008 bytes, bad: footer tag \"AAPP\", image.cop wants \"CCOP\"; kept aside as "
                      "image.cop.bad");
  // A careful device: neither a cut image nor a bad one takes the place of
  // the good one it had.
  EXPECT_EQ(Simulator.Stored("zarno.bin"), Main);
  EXPECT_EQ(Simulator.Stored("image.cop"), Cop);
  EXPECT_EQ(Simulator.Stored("image.cop.bad"), Main);
  EXPECT_EQ(Simulator.Stored("imageBlack.cop"), Cop);
  EXPECT_EQ(std::filesystem::exists(PathFromUtf8(Simulator.StoreFolder() + "/zarno.bin.bad")), SeenAsOrderly)
      << "a reset image is not kept, not even aside";

  ASSERT_TRUE(Simulator.Running());
  EXPECT_EQ(Simulator.Stop(), 0);
  EXPECT_EQ(Simulator.WaitForLines(7).back(), "Stopped.");
}

TEST(DeviceSimulator, APortItCannotHaveEndsItWithOneLineThatSaysWhatToDo)
{
  asio::io_context Io;
  asio::ip::udp::socket Udp(Io, {asio::ip::address_v4::loopback(), 0});
  tcp::acceptor Tcp(Io, {asio::ip::address_v4::loopback(), 0});
  const std::string UdpPort = std::to_string(Udp.local_endpoint().port());
  const std::string TcpPort = std::to_string(Tcp.local_endpoint().port());
  struct TCase {
    std::vector<std::string> Ports;
    std::string Start;  // then the system's words, which differ between systems
  };
  const TCase Cases[] = {
      {{"--udp-port", UdpPort, "--ftp-port", "0"},
       "zarno-device-sim: cannot listen on UDP port " + UdpPort + " of 127.0.0.1: "},
      {{"--udp-port", "0", "--ftp-port", TcpPort},
       "zarno-device-sim: cannot listen on TCP port " + TcpPort + " of 127.0.0.1: "},
  };
  const std::string End =
      ". Another program uses that port (an FTP server on port 21, say): stop it, or choose another port with "
      "--udp-port or --ftp-port.\n";
  TTempFolder Folder;
  for (const TCase& Case : Cases) {
    std::vector<std::string> Arguments = Case.Ports;
    Arguments.insert(Arguments.end(), {"--store", Utf8Path(Folder.Path())});
    TChildProcess Process(TSimulatorProcess::Program(), Arguments);
    EXPECT_EQ(Process.Wait(60s), 1);
    EXPECT_THAT(Process.ErrorOutput(), testing::AllOf(testing::StartsWith(Case.Start), testing::EndsWith(End)));
    EXPECT_EQ(Process.Output(), "");
  }
}

// Like any command-line program: help and version on standard output with
// exit 0; a usage error as one line on standard error with exit 2.
TEST(DeviceSimulatorProgram, AnswersHelpVersionAndUsageErrorsAsCommandLineToolsDo)
{
  struct TCase {
    std::vector<std::string> Arguments;
    int Exit;
    std::string Out;  // the beginning of standard output
    std::string Err;
  };
  const TCase Cases[] = {
      {{"--help"}, 0, "Plays a Zarno device: the version responder on UDP", ""},
      {{"-h"}, 0, "Plays a Zarno device: the version responder on UDP", ""},
      {{"--version"}, 0, std::string("zarno-device-sim (Zarno FW Updater v") + ZarnoVersion::Version + ")\n", ""},
      {{"--colour"}, 2, "", "zarno-device-sim: unknown option --colour (see zarno-device-sim --help)\n"},
      {{"--cop"}, 2, "", "zarno-device-sim: --cop: 1 required N missing (see zarno-device-sim --help)\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Arguments.front());
    TChildProcess Process(TSimulatorProcess::Program(), Case.Arguments);
    EXPECT_EQ(Process.Wait(60s), Case.Exit);
    EXPECT_THAT(Process.Output(), testing::StartsWith(Case.Out));
    EXPECT_EQ(Process.ErrorOutput(), Case.Err);
  }
}

// The simulator's server gives up on a client that stays silent, so one
// stuck client cannot keep the device from the next.
TEST(DeviceSimulatorServer, EndsASilentSessionAndASilentDataConnection)
{
  std::vector<std::string> Reports;
  TFtpServerScript Script;
  Script.IdleTimeout = 2s;  // the test's own steps, each well within it, never run into it
  Script.OnUpload = [&Reports](const TFtpServerUpload& U) {
    Reports.push_back(U.Name + " " + std::to_string(U.Size) +
                      (U.End == TDataEnd::EndOfFile ? " complete" : " incomplete"));
  };
  TDeviceFtpServer Server(Script);
  {
    TRawFtp Client(Server.Port());
    EXPECT_EQ(Client.Reply().substr(0, 3), "421");
    EXPECT_EQ(Client.Reply(), "<End of file>");
  }
  {
    TRawFtp Client(Server.Port());
    Login(Client);
    Client.OpenStore("zarno.bin");
    asio::write(Client.Data, asio::buffer("abc", 3));
    EXPECT_EQ(Client.Reply().substr(0, 3), "426");
  }
  // Both sessions over: the server's thread has made its report.
  ASSERT_TRUE(Server.WaitForSessions(2, 60s));
  TRawFtp Next(Server.Port());
  EXPECT_EQ(Next.Greeting.substr(0, 3), "220");
  EXPECT_EQ(Reports, std::vector<std::string>{"zarno.bin 3 incomplete"});
}

// What a device makes of an upload rests on how its data connection ended:
// the server records an orderly end and a reset apart.
TEST(DeviceSimulatorServer, RecordsWhetherADataConnectionEndedInOrderOrWithAReset)
{
  struct TCase {
    const char* Name;
    bool Reset;
    const char* Reply;
    const char* Marker;
    TDataEnd End;
  };
  const TCase Cases[] = {
      {"orderly close", false, "226", "<data>", TDataEnd::EndOfFile},
      {"reset", true, "426", "<data reset>", TDataEnd::Reset},
  };
  if (UnderWine())
    GTEST_SKIP() << "Wine's receive reads a reset connection as an orderly end, so this server cannot tell them apart";
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::vector<TDataEnd> Ends;
    TFtpServerScript Script;
    Script.OnUpload = [&Ends](const TFtpServerUpload& U) { Ends.push_back(U.End); };
    TDeviceFtpServer Server(Script);
    {
      TRawFtp Client(Server.Port());
      Login(Client);
      Client.OpenStore("zarno.bin");
      asio::write(Client.Data, asio::buffer(Image(0, "AAPP", 5000)), asio::transfer_exactly(1000));
      // The server has the bytes: the cut comes after its connect was seen through.
      const auto Deadline = std::chrono::steady_clock::now() + 60s;
      while (Server.StoredSize() < 1000 && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(1ms);
      if (Case.Reset)
        Reset(Client.Data);
      else
        Client.Data.close();
      EXPECT_EQ(Client.Reply().substr(0, 3), Case.Reply);
      EXPECT_EQ(Client.Send("QUIT").substr(0, 3), "221");
    }
    ASSERT_TRUE(Server.WaitForSessions(1, 60s));
    std::vector<std::string> Log = Server.Log();
    std::erase_if(Log, [](const std::string& Line) { return Line.starts_with("PORT "); });
    EXPECT_EQ(Log, (std::vector<std::string>{"USER zarno", "PASS " + Password, "STOR zarno.bin", Case.Marker, "QUIT"}));
    EXPECT_EQ(Ends, std::vector<TDataEnd>{Case.End});
    EXPECT_EQ(Server.StoredSize(), 1000);
  }
}

}  // namespace
