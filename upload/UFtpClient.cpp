#include "upload/UFtpClient.h"

#include "net/UDeviceAddress.h"
#include "net/USocketLimit.h"

#include <algorithm>

namespace {

using std::chrono::duration_cast;
using std::chrono::steady_clock;

const char CancelledText[] = "The FTP operation was cancelled";

bool HasLineBreak(const std::string& Text) { return Text.find_first_of("\r\n") != std::string::npos; }

std::string Milliseconds(TFtpClient::TDuration Duration) { return std::to_string(Duration.count()) + " ms"; }

// A socket that could not be opened for a limit of this system, not for
// anything the server did.
TFtpFailure SocketFailure(const asio::error_code& Error, TFtpFailure Otherwise)
{
  return IsSocketLimit(Error) ? TFtpFailure::SystemLimit : Otherwise;
}

}  // namespace

TFtpClient::TFtpClient() = default;

TFtpClient::~TFtpClient() { CloseAll(); }

// The deadline pattern of every blocking step: the caller has started one
// asynchronous operation whose handler stores its result; this runs the
// context until that handler ran or Timeout passed, then Cancel makes the
// operation finish with an error and the context runs on until it has. Returns
// whether the time-out struck. After Abort() it raises the cancellation.
bool TFtpClient::Await(std::optional<TDuration> Timeout, const std::function<void()>& Cancel)
{
  FIo.restart();
  if (FAborted.load())
    CloseSockets();
  bool TimedOut = false;
  if (Timeout) {
    FIo.run_for(*Timeout);
    if (!FIo.stopped()) {
      TimedOut = true;
      Cancel();
      FIo.run();
    }
  } else {
    FIo.run();
  }
  if (FAborted.load()) {
    CloseAll();
    Fail(CancelledText, TFtpFailure::Cancelled);
  }
  return TimedOut;
}

// The one way out of a failed step. The description is the client's own
// words; replies are quoted through Quoted(), which masks the password.
void TFtpClient::Fail(const std::string& Description, TFtpFailure Kind) { throw EFtpError(Description, Kind); }

// Before a step sends or connects: an asynchronous operation may do so as it
// starts, before Await has closed the sockets.
void TFtpClient::FailIfAborted()
{
  if (FAborted.load()) {
    CloseAll();
    Fail(CancelledText, TFtpFailure::Cancelled);
  }
}

void TFtpClient::Connect()
{
  // The closing that an Abort posted while idle runs now, not on the new
  // connection; the abort itself still holds.
  FIo.restart();
  FIo.poll();
  CloseAll();
  FailIfAborted();

  FLocalAddress.clear();
  ResolveAndConnect();
  {
    asio::error_code Error;
    const tcp::endpoint Local = FControl.local_endpoint(Error);
    FLocalAddress = Error ? std::string() : Local.address().to_string();
  }
  // Whatever fails from here on, also an error that is not the client's own,
  // the control connection is closed before it leaves.
  try {
    TFtpReply Greeting = ReadReply();
    if (Greeting.Code / 100 == 1)
      Greeting = ReadReply();
    if (Greeting.Code != 220)
      Fail("The FTP server refused the connection: " + Quoted(Greeting));
  } catch (...) {
    CloseAll();
    throw;
  }
  try {
    Login();
  } catch (...) {
    QuitAndClose();
    throw;
  }
  FConnected.store(true);
}

// The device is one address: the first of a name's, the one the version
// query asks. Were another tried after a refusal, the firmware could go to a
// host that was never asked for its versions.
void TFtpClient::ResolveAndConnect()
{
  TIPv4Octets Octets{};
  try {
    Octets = LookUpDevice(FHost, FNameLookUp);
  } catch (const EDeviceAddressError& E) {
    Fail(E.what());
  } catch (const std::system_error& E) {
    Fail("Cannot find the device \"" + FHost + "\": " + E.code().message(), TFtpFailure::Unreachable);
  }
  const asio::ip::address_v4 Device(Octets);
  asio::error_code Error;
  // The connect opens the socket itself, so a socket the system cannot give
  // fails here with the system's reason.
  FControl.async_connect(tcp::endpoint(Device, FPort), [&](const asio::error_code& E) { Error = E; });
  Await(std::nullopt, {});
  if (Error) {
    CloseAll();
    const std::string Address = Device.to_string();
    Fail("Cannot connect to " + (FHost == Address ? FHost : FHost + " (" + Address + ")") + " port " +
             std::to_string(FPort) + ": " + Error.message(),
         SocketFailure(Error, TFtpFailure::Unreachable));
  }
}

void TFtpClient::Login()
{
  SendCommand("USER", FUsername);
  TFtpReply Reply = ReadReply();
  if (Reply.Code == 230 || Reply.Code == 232) {
    // Logged in without a password.
  } else if (Reply.Code == 331) {
    SendCommand("PASS", FPassword);
    Reply = ReadReply();
    if (Reply.Code == 332)
      Fail("The FTP server wants an account, and none is configured: " + Quoted(Reply), TFtpFailure::LoginRefused);
    if (Reply.Code != 230)
      Fail("The FTP server refused the password: " + Quoted(Reply), TFtpFailure::LoginRefused);
  } else if (Reply.Code == 332) {
    Fail("The FTP server wants an account, and none is configured: " + Quoted(Reply), TFtpFailure::LoginRefused);
  } else {
    Fail("The FTP server refused the user name: " + Quoted(Reply), TFtpFailure::LoginRefused);
  }
  SendCommand("TYPE", "I");
  Reply = ReadReply();
  if (Reply.Code != 200)
    Fail("The FTP server refused the binary transfer type: " + Quoted(Reply));
}

void TFtpClient::Store(TStream& Source, const std::string& RemoteName)
{
  FailIfAborted();
  // A line break in the name would end the STOR command and start another.
  if (HasLineBreak(RemoteName))
    Fail("The remote file name contains a line break");
  if (!FConnected.load() || !FControl.is_open())
    Fail("Not connected to the FTP server");
  Source.SetPosition(0);
  try {
    FDataPort = OpenListener();
    asio::error_code Error;
    const auto Octets = FControl.local_endpoint(Error).address().to_v4().to_bytes();
    std::string Argument;
    for (const unsigned Octet : Octets)
      Argument += std::to_string(Octet) + ",";
    Argument += std::to_string(FDataPort >> 8) + "," + std::to_string(FDataPort & 0xFF);
    SendCommand("PORT", Argument);
    TFtpReply Reply = ReadReply();
    if (Reply.Code != 200)
      Fail("The FTP server refused the data port: " + Quoted(Reply));

    SendCommand("STOR", RemoteName);
    Reply = ReadReply();
    if (Reply.Code != 125 && Reply.Code != 150)
      Fail("The FTP server refused to store " + RemoteName + ": " + Quoted(Reply), TFtpFailure::StoreRefused);

    if (!AcceptDataConnection()) {
      CloseData();
      std::string Description =
          "The FTP server did not open the data connection within " + Milliseconds(FDataConnectTimeout);
      // The server still answers the STOR (425 as a rule); that answer is
      // awaited, so that the QUIT that follows meets a connection in step,
      // but only briefly: the device has had its time.
      try {
        if (const auto Final = ReadReplyOrClose(FNoDataReplyWait, FNoDataReplyWait))
          Description += ": " + Quoted(*Final);
      } catch (const EFtpError& E) {
        if (E.Kind() == TFtpFailure::NoReply)
          Description += ", nor answer STOR within a further " + Milliseconds(FNoDataReplyWait);
      }
      Fail(Description, TFtpFailure::NoDataConnection);
    }
    SendImage(Source);

    const std::optional<TFtpReply> Final = ReadReplyOrClose(FReadTimeout, FReplyTimeout);
    // No final reply but an orderly close after the whole image went out: the
    // device restarts as soon as it has the image, so that is its answer.
    if (Final && Final->Code != 226 && Final->Code != 225 && Final->Code != 250)
      Fail("The FTP server did not confirm the upload of " + RemoteName + ": " + Quoted(*Final),
           TFtpFailure::NotConfirmed);
  } catch (const EFtpError&) {
    CloseData();
    throw;
  }
  CloseData();
}

void TFtpClient::Disconnect() noexcept { QuitAndClose(); }

void TFtpClient::Abort() noexcept
{
  FAborted.store(true);
  try {
    asio::post(FIo, [this] { CloseSockets(); });
  } catch (...) {
    // Without memory for the post the flag still fails the next step.
  }
}

void TFtpClient::SendCommand(const std::string& Verb, const std::string& Argument)
{
  if (HasLineBreak(Argument))
    Fail("A command for the FTP server contains a line break");
  FailIfAborted();
  const std::string Line = (Argument.empty() ? Verb : Verb + ' ' + Argument) + "\r\n";
  asio::error_code Error;
  asio::async_write(FControl, asio::buffer(Line), [&](const asio::error_code& E, std::size_t) { Error = E; });
  const bool TimedOut = Await(FReadTimeout, [this] { CloseSockets(); });
  if (Error) {
    CloseAll();
    Fail(TimedOut ? "The FTP server took no command within " + Milliseconds(FReadTimeout)
                  : "The connection to the FTP server failed: " + Error.message(),
         TimedOut ? TFtpFailure::NoReply : TFtpFailure::ConnectionLost);
  }
}

// Reads one whole reply: its first byte within FirstByteWait, its end within
// ReplyTime of that. Returns nothing when the server closed the connection in
// order. A 421 closes the connection at once, and so does a reply that breaks
// off, breaks the rules or grows too long: the connection is out of step.
std::optional<TFtpReply> TFtpClient::ReadReplyOrClose(TDuration FirstByteWait, TDuration ReplyTime)
{
  const auto Feed = [this](std::string_view Bytes) {
    try {
      return FReplyReader.Feed(Bytes);
    } catch (const EFtpReplyError& E) {
      CloseAll();
      const std::string& Line = E.ServerLine();
      Fail(Line.empty() ? std::string(E.what()) : std::string(E.what()) + ": " + QuoteServerText(Line, FPassword),
           TFtpFailure::ConnectionLost);
    }
  };
  FPending.erase(0, Feed(FPending));

  std::optional<steady_clock::time_point> ReplyDeadline;
  const steady_clock::time_point FirstByteDeadline = steady_clock::now() + FirstByteWait;
  while (!FReplyReader.Complete()) {
    if (!ReplyDeadline && FReplyReader.Started())
      ReplyDeadline = steady_clock::now() + ReplyTime;
    const auto Left = duration_cast<TDuration>((ReplyDeadline ? *ReplyDeadline : FirstByteDeadline) -
                                               steady_clock::now());
    asio::error_code Error = asio::error::timed_out;
    std::size_t Length = 0;
    if (Left > TDuration::zero()) {
      FControl.async_read_some(asio::buffer(FReadBuffer), [&](const asio::error_code& E, std::size_t N) {
        Error = E;
        Length = N;
      });
      // Bytes that came just as the time ran out are still taken.
      if (Await(Left, [this] { FControl.cancel(); }) && Error == asio::error::operation_aborted)
        Error = asio::error::timed_out;
    }
    if (Error == asio::error::eof) {
      CloseAll();
      return std::nullopt;
    }
    if (Error == asio::error::timed_out) {
      if (!ReplyDeadline)
        Fail("No reply from the FTP server within " + Milliseconds(FirstByteWait), TFtpFailure::NoReply);
      CloseAll();
      Fail("The FTP server did not complete its reply within " + Milliseconds(ReplyTime), TFtpFailure::NoReply);
    }
    if (Error) {
      CloseAll();
      Fail("The connection to the FTP server failed: " + Error.message(), TFtpFailure::ConnectionLost);
    }
    const std::string_view Bytes(FReadBuffer.data(), Length);
    FPending.assign(Bytes.substr(Feed(Bytes)));
  }
  TFtpReply Reply = FReplyReader.Take();
  if (Reply.Code == 421) {
    CloseAll();
    Fail("The FTP server closed the connection: " + Quoted(Reply), TFtpFailure::ConnectionLost);
  }
  return Reply;
}

TFtpReply TFtpClient::ReadReply()
{
  std::optional<TFtpReply> Reply = ReadReplyOrClose(FReadTimeout, FReplyTimeout);
  if (!Reply)
    Fail("The FTP server closed the connection", TFtpFailure::ConnectionLost);
  return std::move(*Reply);
}

// Listens on the control connection's own address with a port the system
// chooses; the device connects back to it after "STOR".
std::uint16_t TFtpClient::OpenListener()
{
  asio::error_code Error;
  const tcp::endpoint Local = FControl.local_endpoint(Error);
  if (!Error)
    FListener.open(tcp::v4(), Error);
  if (!Error)
    FListener.bind(tcp::endpoint(Local.address(), 0), Error);
  // Linux hands this on to the connection it accepts, which then resets
  // even when the process dies before AcceptDataConnection sets it itself.
  asio::error_code Ignored;
  if (!Error)
    FListener.set_option(asio::socket_base::linger(true, 0), Ignored);
  if (!Error)
    FListener.listen(1, Error);
  const std::uint16_t Port = Error ? 0 : FListener.local_endpoint(Error).port();
  if (Error)
    Fail("Cannot open a port for the data connection: " + Error.message(), SocketFailure(Error, TFtpFailure::Other));
  if (FDataSocketProbe.Listening)
    FDataSocketProbe.Listening(FListener);
  return Port;
}

// Waits for the device's data connection for at most the data-connect
// time-out. A connection from any other address than the device's is closed
// unanswered: the image goes to the device only. The device's connection
// leaves here set to reset when it is closed (SO_LINGER on with a time of 0),
// by this client or by the system when the process dies: until SendImage has
// written the whole image, the device must not read an end of file.
bool TFtpClient::AcceptDataConnection()
{
  asio::error_code Error;
  const asio::ip::address Device = FControl.remote_endpoint(Error).address();
  if (Error)
    Fail("The connection to the FTP server failed: " + Error.message(), TFtpFailure::ConnectionLost);
  const auto Deadline = steady_clock::now() + FDataConnectTimeout;
  for (;;) {
    const auto Left = duration_cast<TDuration>(Deadline - steady_clock::now());
    if (Left <= TDuration::zero())
      return false;
    tcp::endpoint Peer;
    FListener.async_accept(FData, Peer, [&](const asio::error_code& E) { Error = E; });
    const bool TimedOut = Await(Left, [this] { FListener.close(); });
    if (Error) {
      if (TimedOut)
        return false;
      Fail("Accepting the data connection failed: " + Error.message(), SocketFailure(Error, TFtpFailure::Other));
    }
    if (Peer.address() == Device) {
      FData.set_option(asio::socket_base::linger(true, 0), Error);
      if (Error)
        Fail("Cannot prepare the data connection: " + Error.message());
      FListener.close(Error);
      if (FDataSocketProbe.Accepted)
        FDataSocketProbe.Accepted(FData);
      return true;
    }
    FData.close(Error);
  }
}

// Takes the image chunk by chunk with Source.Read, which moves the read
// position before the chunk is written, and ends the data connection in order
// after the last one: the end of the file for the device. A failure on the
// way leaves the connection to reset when it is closed.
void TFtpClient::SendImage(TStream& Source)
{
  FChunk.resize(static_cast<std::size_t>(ChunkSize));
  for (;;) {
    const std::int64_t Length = Source.Read(FChunk.data(), ChunkSize);
    if (Length <= 0)
      break;
    asio::error_code Error;
    asio::async_write(FData, asio::buffer(FChunk.data(), static_cast<std::size_t>(Length)),
                      [&](const asio::error_code& E, std::size_t) { Error = E; });
    const bool TimedOut = Await(FTransferTimeout, [this] { FData.close(); });
    if (Error)
      Fail(TimedOut ? "The FTP server took no image data for " + Milliseconds(FTransferTimeout)
                    : "Sending the image failed: " + Error.message(),
           TFtpFailure::TransferBroken);
  }
  // The shutdown puts the end of the file behind the data; only once it is
  // on its way does the close stop resetting, and then lets the system
  // deliver what it still holds.
  asio::error_code Error;
  FData.shutdown(tcp::socket::shutdown_send, Error);
  if (!Error)
    FData.set_option(asio::socket_base::linger(false, 0), Error);
  if (Error)
    Fail("Sending the image failed: " + Error.message(), TFtpFailure::TransferBroken);
  FData.close(Error);
}

void TFtpClient::QuitAndClose() noexcept
{
  try {
    if (FControl.is_open()) {
      SendCommand("QUIT");
      ReadReplyOrClose(FQuitReplyWait, FQuitReplyWait);
    }
  } catch (...) {
    // The connection goes anyway.
  }
  CloseAll();
}

void TFtpClient::CloseData() noexcept
{
  asio::error_code Ignored;
  FListener.close(Ignored);
  FData.close(Ignored);
}

// Runs on the context's thread only (directly or posted by Abort): closing
// makes every pending operation finish with operation_aborted.
void TFtpClient::CloseSockets() noexcept
{
  asio::error_code Ignored;
  FControl.close(Ignored);
  CloseData();
  FConnected.store(false);
}

// Outside any operation: also forgets half-read replies.
void TFtpClient::CloseAll() noexcept
{
  CloseSockets();
  FPending.clear();
  FReplyReader.Take();
}
