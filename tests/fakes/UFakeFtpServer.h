// A scripted FTP server on 127.0.0.1 for the upload tests: it records every
// command line and the bytes stored, answers as a device does by default and
// can be told to fail at any step.
#pragma once

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TFakeFtpScript {
  enum class TAfterData { FinalReply, Close, Reset };

  // Reply lines sent on connect; none: the server never greets and waits for
  // the client to go.
  std::vector<std::string> Greeting{"220 Test server ready"};
  // Reply by command verb ("USER", "STOR"...) instead of the usual one; lines
  // joined by "\r\n". A reply beginning with "421" also closes the connection.
  std::map<std::string, std::string> Replies;
  // false: STOR gets its 150, the server never connects to the data port,
  // waits FinalReplyDelay and sends FinalReply.
  bool OpenDataConnection = true;
  // >= 0: the data connection is reset (SO_LINGER 0) once this many bytes came.
  std::int64_t ResetDataAfter = -1;
  // What the control connection does after the data: the final reply, an
  // orderly close without it, or a reset.
  TAfterData AfterData = TAfterData::FinalReply;
  std::string FinalReply = "226 Transfer complete";
  std::chrono::milliseconds FinalReplyDelay{0};
  // false: the data is counted, not kept (benchmarks); Stored() stays empty.
  bool KeepData = true;
};

class TFakeFtpServer {
public:
  // Port 0: the system chooses; Port() tells which.
  explicit TFakeFtpServer(TFakeFtpScript Script, std::uint16_t Port = 0);
  ~TFakeFtpServer();
  TFakeFtpServer(const TFakeFtpServer&) = delete;
  TFakeFtpServer& operator=(const TFakeFtpServer&) = delete;

  std::uint16_t Port() const { return FPort; }

  // Every command line received, in order, without its line end, and the
  // marker "<data>" where a data connection ended with the client's close.
  std::vector<std::string> Log() const;
  // The bytes received on the latest data connection, and how many they were.
  std::vector<std::uint8_t> Stored() const;
  std::int64_t StoredSize() const;
  // Waits until Count control connections have ended; false on time-out.
  bool WaitForSessions(int Count, std::chrono::milliseconds Timeout) const;

private:
  struct TStopped {};

  void Serve();
  void Session();
  void Transfer();
  bool ReadLine(std::string& Line);
  void SendReply(const std::string& Reply);
  void Pause(std::chrono::milliseconds Delay);
  template <class TStart>
  asio::error_code Wait(TStart&& Start);
  void Record(std::string Entry);
  static void Reset(asio::ip::tcp::socket& Socket);

  TFakeFtpScript FScript;
  asio::io_context FIo;
  asio::ip::tcp::acceptor FAcceptor{FIo};
  asio::ip::tcp::socket FControl{FIo};
  asio::ip::tcp::socket FData{FIo};
  asio::steady_timer FTimer{FIo};
  asio::streambuf FInput;
  asio::ip::tcp::endpoint FDataPort;
  std::uint16_t FPort = 0;
  std::atomic<bool> FStopping{false};

  mutable std::mutex FMutex;
  mutable std::condition_variable FSessionEnded;
  std::vector<std::string> FLog;
  std::vector<std::uint8_t> FStored;
  std::int64_t FStoredSize = 0;
  int FSessions = 0;

  std::thread FThread;  // last: starts once everything above exists
};
