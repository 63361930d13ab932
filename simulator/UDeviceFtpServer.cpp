#include "simulator/UDeviceFtpServer.h"

#include "simulator/UServerPort.h"

#include <algorithm>
#include <cctype>
#include <system_error>

using asio::ip::tcp;

namespace {

std::string Verb(const std::string& Line)
{
  std::string Result = Line.substr(0, Line.find(' '));
  std::transform(Result.begin(), Result.end(), Result.begin(),
                 [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
  return Result;
}

// Six decimal numbers 0-255 separated by commas, nothing else.
bool ParseHostPort(const std::string& Text, std::uint8_t (&Numbers)[6])
{
  std::size_t Index = 0;
  std::size_t Digits = 0;
  unsigned Value = 0;
  for (const char C : Text + ",") {
    if (C >= '0' && C <= '9' && Digits < 3) {
      Value = Value * 10 + static_cast<unsigned>(C - '0');
      ++Digits;
    } else if (C == ',' && Digits > 0 && Value <= 255 && Index < 6) {
      Numbers[Index++] = static_cast<std::uint8_t>(Value);
      Digits = 0;
      Value = 0;
    } else {
      return false;
    }
  }
  return Index == 6;
}

bool StartsWith(const std::string& Text, const char* Prefix)
{
  return Text.rfind(Prefix, 0) == 0;
}

}  // namespace

TDeviceFtpServer::TDeviceFtpServer(TFtpServerScript Script, std::uint16_t Port, const asio::ip::address_v4& Address)
    : FScript(std::move(Script))
{
  const tcp::endpoint Local(Address, Port);
  FAcceptor.open(Local.protocol());
  PrepareToListen(FAcceptor);
  FAcceptor.bind(Local);
  FAcceptor.listen();
  FPort = FAcceptor.local_endpoint().port();
  FThread = std::thread([this] { Serve(); });
}

TDeviceFtpServer::~TDeviceFtpServer()
{
  FStopping.store(true);
  asio::post(FIo, [this] {
    asio::error_code Ignored;
    FAcceptor.close(Ignored);
    FControl.close(Ignored);
    FData.close(Ignored);
    FTimer.cancel();
  });
  FThread.join();
}

std::vector<std::string> TDeviceFtpServer::Log() const
{
  std::lock_guard Lock(FMutex);
  return FLog;
}

std::vector<std::uint8_t> TDeviceFtpServer::Stored() const
{
  std::lock_guard Lock(FMutex);
  return FStored;
}

std::int64_t TDeviceFtpServer::StoredSize() const
{
  std::lock_guard Lock(FMutex);
  return FStoredSize;
}

bool TDeviceFtpServer::WaitForConnections(int Count, std::chrono::milliseconds Timeout) const
{
  std::unique_lock Lock(FMutex);
  return FChanged.wait_for(Lock, Timeout, [&] { return FConnections >= Count; });
}

bool TDeviceFtpServer::WaitForSessions(int Count, std::chrono::milliseconds Timeout) const
{
  std::unique_lock Lock(FMutex);
  return FChanged.wait_for(Lock, Timeout, [&] { return FSessions >= Count; });
}

// Runs one asynchronous operation to its end on the server's thread; the
// destructor's posted close ends any of them, and once it has, every Wait
// gives operation_aborted at once. With a Limit above 0 a deadline runs beside
// it and, when it passes first, cancels the operation, which then gives
// timed_out.
template <class TStart>
asio::error_code TDeviceFtpServer::Wait(TStart&& Start, std::chrono::milliseconds Limit)
{
  if (FStopping.load())
    return asio::error::operation_aborted;
  asio::error_code Result;
  bool TimedOut = false;
  asio::steady_timer Deadline(FIo);
  if (Limit.count() > 0) {
    Deadline.expires_after(Limit);
    Deadline.async_wait([&](const asio::error_code& Error) {
      if (Error)
        return;
      TimedOut = true;
      asio::error_code Ignored;
      FControl.cancel(Ignored);
      FData.cancel(Ignored);
    });
  }
  Start([&Result, &Deadline](const asio::error_code& Error, auto&&...) {
    Result = Error;
    Deadline.cancel();
  });
  FIo.restart();
  FIo.run();
  if (FStopping.load())
    return asio::error::operation_aborted;
  return TimedOut ? asio::error_code(asio::error::timed_out) : Result;
}

bool TDeviceFtpServer::WaitForCommand(const std::string& Prefix, std::chrono::milliseconds Timeout) const
{
  std::unique_lock Lock(FMutex);
  return FChanged.wait_for(Lock, Timeout, [&] {
    return std::any_of(FLog.begin(), FLog.end(), [&](const std::string& Line) { return StartsWith(Line, Prefix.c_str()); });
  });
}

void TDeviceFtpServer::Record(std::string Entry)
{
  if (!FScript.KeepLog)
    return;
  {
    std::lock_guard Lock(FMutex);
    FLog.push_back(std::move(Entry));
  }
  FChanged.notify_all();
}

void TDeviceFtpServer::Reset(tcp::socket& Socket)
{
  asio::error_code Ignored;
  Socket.set_option(asio::socket_base::linger(true, 0), Ignored);
  Socket.close(Ignored);
}

// The server's thread ends without an exception: under Wine, one thrown to
// end it corrupted the heap of the process after the thread had gone.
void TDeviceFtpServer::Serve()
{
  while (!FStopping.load()) {
    if (Wait([&](auto Handler) { FAcceptor.async_accept(FControl, Handler); }))
      continue;
    // Replies go out at once: held back until the client acknowledged the
    // one before (which it delays), the final reply of every upload would
    // come some 40 ms late.
    asio::error_code NoDelayError;  // without it the replies only come later
    FControl.set_option(tcp::no_delay(true), NoDelayError);
    bool Starting = false;
    {
      std::lock_guard Lock(FMutex);
      ++FConnections;
      Starting = FConnections <= FScript.ResetSessions;
    }
    FChanged.notify_all();
    try {
      if (Starting)
        Reset(FControl);
      else
        Session();
    } catch (const std::exception&) {
      // A broken session ends like any other.
    }
    if (FStopping.load())
      return;
    asio::error_code Ignored;
    FControl.close(Ignored);
    FData.close(Ignored);
    FInput.consume(FInput.size());
    {
      std::lock_guard Lock(FMutex);
      ++FSessions;
    }
    FChanged.notify_all();
  }
}

bool TDeviceFtpServer::ReadLine(std::string& Line)
{
  std::size_t Length = 0;
  const asio::error_code Error = Wait(
      [&](auto Handler) {
        asio::async_read_until(FControl, FInput, '\n', [&Length, Handler](const asio::error_code& E, std::size_t N) {
          Length = N;
          Handler(E);
        });
      },
      FScript.IdleTimeout);
  if (Error == asio::error::timed_out)
    SendReply("421 Idle time-out, closing the control connection");
  if (Error)
    return false;
  const auto Data = FInput.data();  // the iterators point into this sequence
  const auto Begin = asio::buffers_begin(Data);
  Line.assign(Begin, Begin + static_cast<std::ptrdiff_t>(Length));
  FInput.consume(Length);
  while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r'))
    Line.pop_back();
  return true;
}

// A reply that cannot be sent ends the session: the client has gone.
void TDeviceFtpServer::SendReply(const std::string& Reply)
{
  const std::string Text = Reply + "\r\n";
  const asio::error_code Error =
      Wait([&](auto Handler) { asio::async_write(FControl, asio::buffer(Text), Handler); }, FScript.IdleTimeout);
  if (Error && !FStopping.load())
    throw std::system_error(Error);
}

void TDeviceFtpServer::Pause(std::chrono::milliseconds Delay)
{
  FTimer.expires_after(Delay);
  Wait([&](auto Handler) { FTimer.async_wait(Handler); });
}

void TDeviceFtpServer::Session()
{
  FDataPort.reset();
  std::string Line;
  if (FScript.Greeting.empty()) {
    while (ReadLine(Line))
      Record(Line);
    return;
  }
  for (std::size_t I = 0; I < FScript.Greeting.size(); ++I) {
    if (I > 0 && FScript.GreetingLineInterval.count() > 0)
      Pause(FScript.GreetingLineInterval);
    SendReply(FScript.Greeting[I]);
  }
  if (StartsWith(FScript.Greeting.back(), "421"))
    return;
  bool LoggedIn = !FScript.Login;
  std::optional<std::string> User;
  while (ReadLine(Line)) {
    Record(Line);
    const std::string Command = Verb(Line);
    const std::string Argument = Line.size() > Command.size() ? Line.substr(Command.size() + 1) : std::string();
    // The server's own reply has its effects (login, data port) even when
    // the script answers instead.
    std::string Reply = ReplyTo(Command, Argument, LoggedIn, User);
    if (const auto Scripted = FScript.Replies.find(Command); Scripted != FScript.Replies.end())
      Reply = Scripted->second;
    SendReply(Reply);
    if (StartsWith(Reply, "421") || Command == "QUIT")
      return;
    if (Command == "STOR" && StartsWith(Reply, "1")) {
      Transfer(Argument);
      if (!FControl.is_open())
        return;
    }
  }
}

// What the server answers by itself: what a device's server does, with the
// login checked only when the script names one. User holds the name of a
// USER still waiting for its PASS.
std::string TDeviceFtpServer::ReplyTo(const std::string& Command, const std::string& Argument, bool& LoggedIn,
                                    std::optional<std::string>& User)
{
  if (Command == "QUIT")
    return "221 Goodbye";
  if (Command == "USER") {
    LoggedIn = !FScript.Login;
    User = Argument;
    return "331 Password required";
  }
  if (Command == "PASS") {
    if (!FScript.Login)
      return "230 Logged in";
    if (!User)
      return "503 Login with USER first";
    LoggedIn = *User == FScript.Login->User && Argument == FScript.Login->Password;
    User.reset();
    return LoggedIn ? "230 Logged in" : "530 Login incorrect";
  }
  if (!LoggedIn)
    return "530 Please log in with USER and PASS";
  if (Command == "NOOP")
    return "200 OK";
  if (Command == "TYPE")
    return Argument == "I" ? "200 Type set to I" : "504 Only TYPE I is taken";
  if (Command == "PORT")
    return TakePort(Argument);
  if (Command == "STOR") {
    const auto& Names = FScript.StoreNames;
    if (!Names.empty() && std::find(Names.begin(), Names.end(), Argument) == Names.end())
      return "553 File name not allowed";
    if (FScript.OpenDataConnection && !FDataPort)
      return "425 Use PORT first";
    return "150 Opening data connection";
  }
  return "502 Command not implemented";
}

// The data port of the next STOR. It must be on the client's own address:
// the server connects nowhere else.
std::string TDeviceFtpServer::TakePort(const std::string& Argument)
{
  std::uint8_t H[6] = {};
  if (!ParseHostPort(Argument, H) || (H[4] == 0 && H[5] == 0))
    return "501 Syntax error in PORT";
  const asio::ip::address_v4 Address({H[0], H[1], H[2], H[3]});
  asio::error_code Error;
  const tcp::endpoint Peer = FControl.remote_endpoint(Error);
  if (Error || Peer.address() != asio::ip::address(Address))
    return "500 PORT refused: not the client's own address";
  FDataPort = tcp::endpoint(Address, static_cast<std::uint16_t>(H[4] * 256 + H[5]));
  return "200 PORT command successful";
}

void TDeviceFtpServer::Report(const std::string& Name, std::int64_t Size, TDataEnd End)
{
  if (FScript.OnUpload && !FStopping.load())
    FScript.OnUpload({Name, FStored, Size, End});  // only this thread writes FStored
}

// A data connection that ended with Error: a reset by the client, or a
// failure of another kind.
void TDeviceFtpServer::Ended(const std::string& Name, std::int64_t Size, const asio::error_code& Error)
{
  const bool WasReset = Error == asio::error::connection_reset;
  if (WasReset)
    Record("<data reset>");
  Report(Name, Size, WasReset ? TDataEnd::Reset : TDataEnd::Failed);
}

// Until the control connection has something to read, or has ended; the
// bytes stay there for the session to read.
void TDeviceFtpServer::AwaitControl()
{
  if (FInput.size() > 0)
    return;
  Wait([&](auto Handler) { FControl.async_wait(tcp::socket::wait_read, Handler); }, FScript.IdleTimeout);
}

// From the 150 on: the data connection to the announced port, the bytes
// until the client closes it, and what the script says comes after.
void TDeviceFtpServer::Transfer(const std::string& Name)
{
  if (!FScript.OpenDataConnection) {
    Pause(FScript.FinalReplyDelay);
    SendReply(FScript.FinalReply);
    return;
  }
  if (!FDataPort) {  // a scripted 150 without a PORT before it
    SendReply("425 Use PORT first");
    return;
  }
  const tcp::endpoint Target = *FDataPort;
  FDataPort.reset();  // each PORT serves one transfer
  {
    std::lock_guard Lock(FMutex);
    FStored.clear();
    FStoredSize = 0;
  }
  // A device connects from its own address, the one the client reached it on;
  // a client rightly refuses a data connection from any other.
  asio::error_code Ignored;
  asio::error_code BindError;
  const tcp::endpoint Own(FScript.DataFrom ? asio::ip::address(*FScript.DataFrom)
                                           : FControl.local_endpoint(BindError).address(),
                          0);
  if (!BindError)
    FData.open(tcp::v4(), BindError);
  if (!BindError)
    FData.bind(Own, BindError);
  const asio::error_code ConnectError =
      BindError ? BindError
                : Wait([&](auto Handler) { FData.async_connect(Target, Handler); }, FScript.IdleTimeout);
  if (ConnectError) {
    FData.close(Ignored);
    // A client that took the connection and reset it before the connect was
    // seen through has cut the upload as surely as one that reset it later.
    Ended(Name, 0, ConnectError);
    SendReply("425 Cannot open data connection");
    return;
  }
  std::vector<std::uint8_t> Chunk(256 * 1024);
  // Over a slow link each read takes at most a twentieth of a second's worth,
  // and waits until the link would have brought the bytes read so far.
  const std::size_t ReadSize =
      FScript.LinkRate > 0
          ? static_cast<std::size_t>(std::clamp<std::int64_t>(FScript.LinkRate / 20, 1, std::int64_t{256} * 1024))
          : Chunk.size();
  const auto LinkStart = std::chrono::steady_clock::now();
  std::int64_t Received = 0;
  bool Stalled = false;
  for (;;) {
    if (FScript.LinkRate > 0) {
      const auto Due = LinkStart + std::chrono::microseconds(Received * 1000000 / FScript.LinkRate);
      if (const auto Now = std::chrono::steady_clock::now(); Due > Now)
        Pause(std::chrono::ceil<std::chrono::milliseconds>(Due - Now));
    }
    if (FScript.StallDataAfter >= 0 && Received >= FScript.StallDataAfter && !Stalled) {
      Stalled = true;
      if (FScript.OnStall)
        FScript.OnStall(Name, Received);
      AwaitControl();
    }
    std::size_t Length = 0;
    const asio::error_code Error = Wait(
        [&](auto Handler) {
          FData.async_read_some(asio::buffer(Chunk.data(), ReadSize), [&Length, Handler](const asio::error_code& E, std::size_t N) {
            Length = N;
            Handler(E);
          });
        },
        FScript.IdleTimeout);
    {
      std::lock_guard Lock(FMutex);
      if (FScript.KeepData)
        FStored.insert(FStored.end(), Chunk.begin(), Chunk.begin() + static_cast<std::ptrdiff_t>(Length));
      FStoredSize += static_cast<std::int64_t>(Length);
    }
    Received += static_cast<std::int64_t>(Length);
    if (FScript.ResetDataAfter >= 0 && Received >= FScript.ResetDataAfter) {
      Reset(FData);
      Report(Name, Received, TDataEnd::Failed);
      SendReply("426 Transfer aborted");
      return;
    }
    if (Error == asio::error::eof)
      break;
    if (Error) {
      FData.close(Ignored);
      Ended(Name, Received, Error);
      SendReply("426 Transfer aborted");
      return;
    }
  }
  FData.close(Ignored);
  Record("<data>");
  Report(Name, Received, TDataEnd::EndOfFile);
  Pause(FScript.FinalReplyDelay);
  switch (FScript.AfterData) {
  case TFtpServerScript::TAfterData::FinalReply:
    SendReply(FScript.FinalReply);
    break;
  case TFtpServerScript::TAfterData::Close:
    FControl.shutdown(tcp::socket::shutdown_both, Ignored);
    FControl.close(Ignored);
    break;
  case TFtpServerScript::TAfterData::Reset:
    Reset(FControl);
    break;
  }
}
