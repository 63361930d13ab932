// The simulated device's FTP server (on 127.0.0.1 unless told otherwise),
// scripted for the tests and the device simulator: it serves one control
// connection at a time, records every command line and the bytes stored,
// answers as a device does by default and can be told to fail at any step. A client that misbehaves (a
// wrong password, an unknown or malformed command, a broken connection) gets
// its reply or loses its session; the server goes on with the next one.
#pragma once

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// How a data connection ended, as the server saw it.
enum class TDataEnd {
  EndOfFile,  // the client closed it in order: the whole file, as far as a device can tell
  Reset,      // the client reset it: the upload was cut
  Failed,     // it never opened, went silent, broke otherwise, or the server cut it
};

// One image that came on a data connection, as handed to OnUpload.
struct TFtpServerUpload {
  std::string Name;                       // the argument of STOR
  const std::vector<std::uint8_t>& Data;  // empty unless KeepData
  std::int64_t Size = 0;                  // bytes received
  TDataEnd End = TDataEnd::Failed;
};

struct TFtpServerLogin {
  std::string User;
  std::string Password;
};

struct TFtpServerScript {
  enum class TAfterData { FinalReply, Close, Reset };

  // Reply lines sent on connect; none: the server never greets and waits for
  // the client to go.
  std::vector<std::string> Greeting{"220 Test server ready"};
  // The pause before each greeting line after the first: a server that drips.
  std::chrono::milliseconds GreetingLineInterval{0};
  // The first this many control connections are reset at once, unanswered:
  // a device whose FTP server is still starting.
  int ResetSessions = 0;
  // Reply by command verb ("USER", "STOR"...) instead of the usual one; lines
  // joined by "\r\n". A reply beginning with "421" also closes the connection.
  std::map<std::string, std::string> Replies;
  // false: STOR gets its 150, the server never connects to the data port,
  // waits FinalReplyDelay and sends FinalReply.
  bool OpenDataConnection = true;
  // Set: the data connection comes from this address instead of the
  // device's own, as another host's would (a client must refuse it).
  std::optional<asio::ip::address_v4> DataFrom;
  // >= 0: the data connection is reset (SO_LINGER 0) once this many bytes came.
  std::int64_t ResetDataAfter = -1;
  // >= 0: once this many bytes came, the server stops reading the data until
  // something comes on the control connection (a command, or its end), as a
  // device busy with its flash: the client's writes stall, so whatever cuts
  // the upload meanwhile cuts it mid-send.
  std::int64_t StallDataAfter = -1;
  // Above 0: the data connection is read at most this many bytes per second,
  // as over a slow link, in pieces of the one buffer, so that an image of
  // Size bytes takes Size / LinkRate seconds.
  std::int64_t LinkRate = 0;
  // What the control connection does after the data: the final reply, an
  // orderly close without it, or a reset.
  TAfterData AfterData = TAfterData::FinalReply;
  std::string FinalReply = "226 Transfer complete";
  std::chrono::milliseconds FinalReplyDelay{0};
  // false: the data is counted, not kept (benchmarks); Stored() stays empty.
  bool KeepData = true;

  // Set: PASS must follow USER with exactly these, else 530; until then
  // every command but USER, PASS and QUIT gets 530. Unset: anyone gets in.
  std::optional<TFtpServerLogin> Login;
  // Not empty: STOR takes only these names; any other gets 553.
  std::vector<std::string> StoreNames;
  // Above 0: each command line, reply, data connection and piece of data
  // must come within this time, else the session or the transfer ends
  // (with 421 or 426). 0: the server waits as long as it takes.
  std::chrono::milliseconds IdleTimeout{0};
  // false: Log() stays empty, so that a long run does not grow.
  bool KeepLog = true;
  // Called on the server's thread when an image stalls (StallDataAfter), with
  // the argument of STOR and the bytes received so far.
  std::function<void(const std::string& Name, std::int64_t Size)> OnStall;
  // Called on the server's thread once for each STOR answered with 1xx, when
  // its data connection has ended or could not be opened, before the reply
  // that follows.
  std::function<void(const TFtpServerUpload&)> OnUpload;
};

class TDeviceFtpServer {
public:
  // Port 0: the system chooses; Port() tells which. Raises asio's
  // system_error when the port cannot be bound.
  explicit TDeviceFtpServer(TFtpServerScript Script, std::uint16_t Port = 0,
                          const asio::ip::address_v4& Address = asio::ip::address_v4::loopback());
  ~TDeviceFtpServer();
  TDeviceFtpServer(const TDeviceFtpServer&) = delete;
  TDeviceFtpServer& operator=(const TDeviceFtpServer&) = delete;

  std::uint16_t Port() const { return FPort; }

  // Every command line received, in order, without its line end, and where
  // a data connection ended by the client the marker of how: "<data>" for an
  // orderly close, "<data reset>" for a reset.
  std::vector<std::string> Log() const;
  // The bytes received on the latest data connection, and how many they were.
  std::vector<std::uint8_t> Stored() const;
  std::int64_t StoredSize() const;
  // Waits until Count control connections have been accepted, or have
  // ended; false on time-out.
  bool WaitForConnections(int Count, std::chrono::milliseconds Timeout) const;
  bool WaitForSessions(int Count, std::chrono::milliseconds Timeout) const;
  // Waits until a command line beginning with Prefix has come (KeepLog on).
  bool WaitForCommand(const std::string& Prefix, std::chrono::milliseconds Timeout) const;

private:
  void Serve();
  void Session();
  std::string ReplyTo(const std::string& Command, const std::string& Argument, bool& LoggedIn,
                      std::optional<std::string>& User);
  std::string TakePort(const std::string& Argument);
  void Transfer(const std::string& Name);
  void Report(const std::string& Name, std::int64_t Size, TDataEnd End);
  void Ended(const std::string& Name, std::int64_t Size, const asio::error_code& Error);
  void AwaitControl();
  bool ReadLine(std::string& Line);
  void SendReply(const std::string& Reply);
  void Pause(std::chrono::milliseconds Delay);
  template <class TStart>
  asio::error_code Wait(TStart&& Start, std::chrono::milliseconds Limit = {});
  void Record(std::string Entry);
  static void Reset(asio::ip::tcp::socket& Socket);

  TFtpServerScript FScript;
  asio::io_context FIo;
  asio::ip::tcp::acceptor FAcceptor{FIo};
  asio::ip::tcp::socket FControl{FIo};
  asio::ip::tcp::socket FData{FIo};
  asio::steady_timer FTimer{FIo};
  asio::streambuf FInput{4096};  // longest command line taken
  std::optional<asio::ip::tcp::endpoint> FDataPort;  // from PORT, for the next STOR
  std::uint16_t FPort = 0;
  std::atomic<bool> FStopping{false};

  mutable std::mutex FMutex;
  mutable std::condition_variable FChanged;
  std::vector<std::string> FLog;
  std::vector<std::uint8_t> FStored;
  std::int64_t FStoredSize = 0;
  int FConnections = 0;
  int FSessions = 0;

  std::thread FThread;  // last: starts once everything above exists
};
