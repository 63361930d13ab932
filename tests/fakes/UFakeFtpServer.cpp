/*
 * Runs an active-mode FTP server on a thread of its own, one control connection at a time. Serve
 * accepts a client, Session answers its commands from the script or the usual replies, and
 * Transfer connects back to the port the client announced and takes the bytes. Each asynchronous
 * operation goes through Wait, so the code reads as if it blocked, yet the destructor can end it
 * at any point. The log, the stored bytes and the session count are shared with the test's thread
 * under FMutex; the sockets belong to the server's thread while it runs.
 */
#include "tests/fakes/UFakeFtpServer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

using asio::ip::tcp;

namespace {

// A line without a space is taken whole, since find then returns npos. Upper case lets "quit"
// match the "QUIT" key of the reply maps.
std::string Verb(const std::string& Line)
{
  std::string Result = Line.substr(0, Line.find(' '));
  std::transform(Result.begin(), Result.end(), Result.begin(),
                 [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
  return Result;
}

std::string UsualReply(const std::string& Verb)
{
  static const std::map<std::string, std::string> Replies{
      {"USER", "331 Password required"},   {"PASS", "230 Logged in"},
      {"TYPE", "200 Type set to I"},        {"PORT", "200 PORT command successful"},
      {"STOR", "150 Opening data connection"}, {"QUIT", "221 Goodbye"},
  };
  const auto Found = Replies.find(Verb);
  return Found != Replies.end() ? Found->second : "502 Command not implemented";
}

}  // namespace

TFakeFtpServer::TFakeFtpServer(TFakeFtpScript Script, std::uint16_t Port) : FScript(std::move(Script))
{
  const tcp::endpoint Local(asio::ip::make_address_v4("127.0.0.1"), Port);
  FAcceptor.open(Local.protocol());
  // Has to be set before bind to have an effect on it.
  FAcceptor.set_option(tcp::acceptor::reuse_address(true));
  FAcceptor.bind(Local);
  FAcceptor.listen();
  // With Port 0 the system picks the port during bind, so the real number is read back here. The
  // socket already listens before the thread starts, so a client can connect as soon as the
  // constructor returns.
  FPort = FAcceptor.local_endpoint().port();
  FThread = std::thread([this] { Serve(); });
}

TFakeFtpServer::~TFakeFtpServer()
{
  // The flag goes up before the close is posted, so when the close ends a pending operation, Wait
  // finds the flag and throws TStopped instead of handing back an ordinary error.
  FStopping.store(true);
  // Posted rather than called, because the sockets may be in use on the server's thread; the
  // handler runs there, inside Wait's run.
  asio::post(FIo, [this] {
    asio::error_code Ignored;
    FAcceptor.close(Ignored);
    FControl.close(Ignored);
    FData.close(Ignored);
    FTimer.cancel();
  });
  FThread.join();
}

std::vector<std::string> TFakeFtpServer::Log() const
{
  std::lock_guard Lock(FMutex);
  return FLog;
}

std::vector<std::uint8_t> TFakeFtpServer::Stored() const
{
  std::lock_guard Lock(FMutex);
  return FStored;
}

std::int64_t TFakeFtpServer::StoredSize() const
{
  std::lock_guard Lock(FMutex);
  return FStoredSize;
}

bool TFakeFtpServer::WaitForSessions(int Count, std::chrono::milliseconds Timeout) const
{
  std::unique_lock Lock(FMutex);
  // The count covers all sessions since construction, so sessions that ended before the call count
  // too.
  return FSessionEnded.wait_for(Lock, Timeout, [&] { return FSessions >= Count; });
}

// Runs one asynchronous operation to its end on the server's thread; the
// destructor's posted close ends any of them.
template <class TStart>
asio::error_code TFakeFtpServer::Wait(TStart&& Start)
{
  asio::error_code Result;
  // The handler takes and drops extra arguments, so it fits operations that also report a length.
  // It may refer to the local Result because run returns only after the operation has finished.
  Start([&Result](const asio::error_code& Error, auto&&...) { Result = Error; });
  // Once run has run out of work the context stays stopped; without restart the next run would
  // return at once and the operation would never complete.
  FIo.restart();
  FIo.run();
  if (FStopping.load())
    throw TStopped();
  return Result;
}

void TFakeFtpServer::Record(std::string Entry)
{
  std::lock_guard Lock(FMutex);
  FLog.push_back(std::move(Entry));
}

void TFakeFtpServer::Reset(tcp::socket& Socket)
{
  asio::error_code Ignored;
  // Lingering for zero seconds makes close send a reset instead of the orderly end of a
  // connection.
  Socket.set_option(asio::socket_base::linger(true, 0), Ignored);
  Socket.close(Ignored);
}

void TFakeFtpServer::Serve()
{
  try {
    for (;;) {
      if (Wait([&](auto Handler) { FAcceptor.async_accept(FControl, Handler); }))
        continue;
      try {
        Session();
      } catch (const TStopped&) {
        throw;
      } catch (const std::exception&) {
        // A broken session ends like any other.
      }
      asio::error_code Ignored;
      FControl.close(Ignored);
      FData.close(Ignored);
      // Drops what the last client sent but the session did not read, so that it is not taken for
      // the next client's first command.
      FInput.consume(FInput.size());
      {
        // Counted only after the session's sockets are closed and its log is written, so a test
        // woken by WaitForSessions sees the finished state.
        std::lock_guard Lock(FMutex);
        ++FSessions;
      }
      FSessionEnded.notify_all();
    }
  } catch (const TStopped&) {
  }
}

bool TFakeFtpServer::ReadLine(std::string& Line)
{
  std::size_t Length = 0;
  const asio::error_code Error = Wait([&](auto Handler) {
    // The read may take in more than one line. N counts up to and including the first '\n', and
    // what follows stays in FInput for the next call.
    asio::async_read_until(FControl, FInput, '\n', [&Length, Handler](const asio::error_code& E, std::size_t N) {
      Length = N;
      Handler(E);
    });
  });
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

void TFakeFtpServer::SendReply(const std::string& Reply)
{
  // The buffer only refers to Text, which lives until Wait has seen the write finish.
  const std::string Text = Reply + "\r\n";
  Wait([&](auto Handler) { asio::async_write(FControl, asio::buffer(Text), Handler); });
}

void TFakeFtpServer::Pause(std::chrono::milliseconds Delay)
{
  FTimer.expires_after(Delay);
  Wait([&](auto Handler) { FTimer.async_wait(Handler); });
}

void TFakeFtpServer::Session()
{
  std::string Line;
  if (FScript.Greeting.empty()) {
    while (ReadLine(Line))
      Record(Line);
    return;
  }
  for (const std::string& Greeting : FScript.Greeting)
    SendReply(Greeting);
  if (FScript.Greeting.back().rfind("421", 0) == 0)
    return;
  while (ReadLine(Line)) {
    Record(Line);
    const std::string Command = Verb(Line);
    const auto Scripted = FScript.Replies.find(Command);
    const std::string Reply = Scripted != FScript.Replies.end() ? Scripted->second : UsualReply(Command);
    if (Command == "PORT") {
      unsigned H[6] = {};
      if (std::sscanf(Line.c_str() + 5, "%u,%u,%u,%u,%u,%u", &H[0], &H[1], &H[2], &H[3], &H[4], &H[5]) == 6)
        FDataPort = tcp::endpoint(asio::ip::address_v4({static_cast<std::uint8_t>(H[0]), static_cast<std::uint8_t>(H[1]),
                                                        static_cast<std::uint8_t>(H[2]), static_cast<std::uint8_t>(H[3])}),
                                  static_cast<std::uint16_t>(H[4] * 256 + H[5]));
    }
    SendReply(Reply);
    if (Reply.rfind("421", 0) == 0 || Command == "QUIT")
      return;
    // Only a preliminary reply starts the transfer; a scripted "550 ..." refuses the file and the
    // session reads on.
    if (Command == "STOR" && Reply[0] == '1') {
      Transfer();
      // Transfer closes the control connection itself when the script asks for Close or Reset.
      if (!FControl.is_open())
        return;
    }
  }
}

// From the 150 on: the data connection to the announced port, the bytes
// until the client closes it, and what the script says comes after.
void TFakeFtpServer::Transfer()
{
  if (!FScript.OpenDataConnection) {
    Pause(FScript.FinalReplyDelay);
    SendReply(FScript.FinalReply);
    return;
  }
  {
    // Emptied before connecting, so a refused data connection leaves nothing from an earlier
    // upload.
    std::lock_guard Lock(FMutex);
    FStored.clear();
    FStoredSize = 0;
  }
  if (Wait([&](auto Handler) { FData.async_connect(FDataPort, Handler); })) {
    SendReply("425 Cannot open data connection");
    return;
  }
  std::vector<std::uint8_t> Chunk(256 * 1024);
  std::int64_t Received = 0;
  for (;;) {
    std::size_t Length = 0;
    const asio::error_code Error = Wait([&](auto Handler) {
      FData.async_read_some(asio::buffer(Chunk), [&Length, Handler](const asio::error_code& E, std::size_t N) {
        Length = N;
        Handler(E);
      });
    });
    {
      std::lock_guard Lock(FMutex);
      if (FScript.KeepData)
        FStored.insert(FStored.end(), Chunk.begin(), Chunk.begin() + static_cast<std::ptrdiff_t>(Length));
      FStoredSize += static_cast<std::int64_t>(Length);
    }
    Received += static_cast<std::int64_t>(Length);
    // Checked after a whole read, so more than the limit can be stored: with a limit of 100000 and
    // reads of 65536 bytes, the reset comes at 131072. A limit of 0 resets after the first read,
    // whatever it brought.
    if (FScript.ResetDataAfter >= 0 && Received >= FScript.ResetDataAfter) {
      Reset(FData);
      SendReply("426 Transfer aborted");
      return;
    }
    // The client's orderly close marks the end of the file.
    if (Error == asio::error::eof)
      break;
    if (Error) {
      FData.close();
      SendReply("426 Transfer aborted");
      return;
    }
  }
  FData.close();
  // Recorded before the pause and the final reply, so the marker precedes any command the client
  // sends after that reply.
  Record("<data>");
  Pause(FScript.FinalReplyDelay);
  switch (FScript.AfterData) {
  case TFakeFtpScript::TAfterData::FinalReply:
    SendReply(FScript.FinalReply);
    break;
  case TFakeFtpScript::TAfterData::Close:
    FControl.shutdown(tcp::socket::shutdown_both);
    FControl.close();
    break;
  case TFakeFtpScript::TAfterData::Reset:
    Reset(FControl);
    break;
  }
}
