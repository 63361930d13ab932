#include "upload/UFtpClient.h"

#include <algorithm>

namespace {

using std::chrono::duration_cast;
using std::chrono::steady_clock;

const char CancelledText[] = "The FTP operation was cancelled";

bool HasLineBreak(const std::string& Text) { return Text.find_first_of("\r\n") != std::string::npos; }

std::string Milliseconds(TFtpClient::TDuration Duration) { return std::to_string(Duration.count()) + " ms"; }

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
    Fail(CancelledText);
  }
  return TimedOut;
}

// The one way out of a failed step. The description may quote the server's
// replies, so the password is masked wherever it appears.
void TFtpClient::Fail(std::string Description)
{
  if (!FPassword.empty())
    for (auto At = Description.find(FPassword); At != std::string::npos;
         At = Description.find(FPassword, At))
      Description.replace(At, FPassword.size(), "****");
  throw EFtpError(Description);
}

void TFtpClient::Connect()
{
  // A cut requested while idle must not strike the new connection.
  FIo.restart();
  FIo.poll();
  CloseAll();
  FAborted.store(false);

  ResolveAndConnect();
  try {
    TFtpReply Greeting = ReadReply();
    if (Greeting.Code / 100 == 1)
      Greeting = ReadReply();
    if (Greeting.Code != 220)
      Fail("The FTP server refused the connection: " + Greeting.Text());
  } catch (const EFtpError&) {
    CloseAll();
    throw;
  }
  try {
    Login();
  } catch (const EFtpError&) {
    QuitAndClose();
    throw;
  }
  FConnected.store(true);
}

void TFtpClient::ResolveAndConnect()
{
  std::vector<tcp::endpoint> Endpoints;
  asio::error_code Error;
  const asio::ip::address_v4 Address = asio::ip::make_address_v4(FHost, Error);
  if (!Error) {
    Endpoints.emplace_back(Address, FPort);
  } else {
    Error = {};
    FResolver.async_resolve(tcp::v4(), FHost, std::to_string(FPort), tcp::resolver::numeric_service,
                            [&](const asio::error_code& E, const tcp::resolver::results_type& Results) {
                              Error = E;
                              for (const auto& Entry : Results)
                                Endpoints.push_back(Entry.endpoint());
                            });
    Await(std::nullopt, {});
    if (Error || Endpoints.empty())
      Fail("Cannot find the device \"" + FHost + "\": " +
           (Error ? Error.message() : std::string("no IPv4 address")));
  }
  asio::async_connect(FControl, Endpoints,
                      [&](const asio::error_code& E, const tcp::endpoint&) { Error = E; });
  Await(std::nullopt, {});
  if (Error) {
    CloseAll();
    Fail("Cannot connect to " + FHost + " port " + std::to_string(FPort) + ": " + Error.message());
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
      Fail("The FTP server wants an account, and none is configured: " + Reply.Text());
    if (Reply.Code != 230)
      Fail("The FTP server refused the password: " + Reply.Text());
  } else if (Reply.Code == 332) {
    Fail("The FTP server wants an account, and none is configured: " + Reply.Text());
  } else {
    Fail("The FTP server refused the user name: " + Reply.Text());
  }
  SendCommand("TYPE", "I");
  Reply = ReadReply();
  if (Reply.Code != 200)
    Fail("The FTP server refused the binary transfer type: " + Reply.Text());
}

void TFtpClient::Store(TStream& Source, const std::string& RemoteName)
{
  // A line break in the name would end the STOR command and start another.
  if (HasLineBreak(RemoteName))
    Fail("The remote file name contains a line break");
  if (!FConnected.load() || !FControl.is_open())
    Fail("Not connected to the FTP server");
  Source.SetPosition(0);
  try {
    const std::uint16_t DataPort = OpenListener();
    asio::error_code Error;
    const auto Octets = FControl.local_endpoint(Error).address().to_v4().to_bytes();
    std::string Argument;
    for (const unsigned Octet : Octets)
      Argument += std::to_string(Octet) + ",";
    Argument += std::to_string(DataPort >> 8) + "," + std::to_string(DataPort & 0xFF);
    SendCommand("PORT", Argument);
    TFtpReply Reply = ReadReply();
    if (Reply.Code != 200)
      Fail("The FTP server refused the data port: " + Reply.Text());

    SendCommand("STOR", RemoteName);
    Reply = ReadReply();
    if (Reply.Code != 125 && Reply.Code != 150)
      Fail("The FTP server refused to store " + RemoteName + ": " + Reply.Text());

    if (!AcceptDataConnection()) {
      CloseData();
      std::string Description =
          "The FTP server did not open the data connection within " + Milliseconds(FDataConnectTimeout);
      // The server still answers the STOR (425 as a rule); wait for that
      // answer so that the QUIT that follows meets a connection in step.
      try {
        if (const auto Final = ReadReplyOrClose(FReadTimeout))
          Description += ": " + Final->Text();
      } catch (const EFtpError&) {
      }
      Fail(Description);
    }
    SendImage(Source);

    const std::optional<TFtpReply> Final = ReadReplyOrClose(FReadTimeout);
    // No final reply but an orderly close after the whole image went out: the
    // device restarts as soon as it has the image, so that is its answer.
    if (Final && Final->Code != 226 && Final->Code != 225 && Final->Code != 250)
      Fail("The FTP server did not confirm the upload of " + RemoteName + ": " + Final->Text());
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
  const std::string Line = (Argument.empty() ? Verb : Verb + ' ' + Argument) + "\r\n";
  asio::error_code Error;
  asio::async_write(FControl, asio::buffer(Line), [&](const asio::error_code& E, std::size_t) { Error = E; });
  const bool TimedOut = Await(FReadTimeout, [this] { CloseSockets(); });
  if (Error) {
    CloseAll();
    Fail(TimedOut ? "The FTP server took no command within " + Milliseconds(FReadTimeout)
                  : "The connection to the FTP server failed: " + Error.message());
  }
}

// Reads one whole reply, each line within Timeout. Returns nothing when the
// server closed the connection in order. A 421 closes the connection at once.
std::optional<TFtpReply> TFtpClient::ReadReplyOrClose(TDuration Timeout)
{
  for (;;) {
    asio::error_code Error;
    std::size_t Length = 0;
    asio::async_read_until(FControl, FInput, '\n', [&](const asio::error_code& E, std::size_t N) {
      Error = E;
      Length = N;
    });
    const bool TimedOut = Await(Timeout, [this] { FControl.cancel(); });
    if (Error == asio::error::eof) {
      CloseAll();
      return std::nullopt;
    }
    if (Error && TimedOut)
      Fail("No reply from the FTP server within " + Milliseconds(Timeout));
    if (Error) {
      CloseAll();
      Fail(Error == asio::error::not_found ? std::string("The FTP server sent a reply line that is too long")
                                           : "The connection to the FTP server failed: " + Error.message());
    }
    const auto Data = FInput.data();  // the iterators point into this sequence
    const auto Begin = asio::buffers_begin(Data);
    std::string Line(Begin, Begin + static_cast<std::ptrdiff_t>(Length) - 1);
    FInput.consume(Length);
    bool Complete = false;
    try {
      Complete = FReplyReader.Feed(std::move(Line));
    } catch (const EFtpError& E) {
      CloseAll();
      Fail(E.what());
    }
    if (!Complete)
      continue;
    TFtpReply Reply = FReplyReader.Take();
    if (Reply.Code == 421) {
      CloseAll();
      Fail("The FTP server closed the connection: " + Reply.Text());
    }
    return Reply;
  }
}

TFtpReply TFtpClient::ReadReply()
{
  std::optional<TFtpReply> Reply = ReadReplyOrClose(FReadTimeout);
  if (!Reply)
    Fail("The FTP server closed the connection");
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
  if (!Error)
    FListener.listen(1, Error);
  const std::uint16_t Port = Error ? 0 : FListener.local_endpoint(Error).port();
  if (Error)
    Fail("Cannot open a port for the data connection: " + Error.message());
  return Port;
}

// Waits for the device's data connection for at most the data-connect
// time-out. A connection from any other address than the device's is closed
// unanswered: the image goes to the device only.
bool TFtpClient::AcceptDataConnection()
{
  asio::error_code Error;
  const asio::ip::address Device = FControl.remote_endpoint(Error).address();
  if (Error)
    Fail("The connection to the FTP server failed: " + Error.message());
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
      Fail("Accepting the data connection failed: " + Error.message());
    }
    if (Peer.address() == Device) {
      FListener.close(Error);
      return true;
    }
    FData.close(Error);
  }
}

// Takes the image chunk by chunk with Source.Read, which moves the read
// position before the chunk is written, and closes the data connection after
// the last one: the end of the file for the device.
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
                    : "Sending the image failed: " + Error.message());
  }
  asio::error_code Ignored;
  FData.shutdown(tcp::socket::shutdown_send, Ignored);
  FData.close(Ignored);
}

void TFtpClient::QuitAndClose() noexcept
{
  try {
    if (FControl.is_open()) {
      SendCommand("QUIT");
      ReadReplyOrClose(FQuitReplyWait);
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
  FResolver.cancel();
  FControl.close(Ignored);
  CloseData();
  FConnected.store(false);
}

// Outside any operation: also forgets half-read replies.
void TFtpClient::CloseAll() noexcept
{
  CloseSockets();
  FInput.consume(FInput.size());
  FReplyReader.Take();
}
