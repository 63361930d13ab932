// Plain FTP client over IPv4 that logs in and stores one stream with an
// active data connection: the sequence the device's FTP server accepts.
//
// Time-outs: every blocking step starts an asynchronous operation and runs the
// client's own io_context for at most that step's time-out (Await); an
// operation still pending then is cancelled and the context run on until its
// handler has finished. A reply has the read time-out to begin and the reply
// time-out from its first byte to its end, so a server that drips its lines
// cannot hold the client. Abort() posts the closing of every socket to the
// same context, so it is safe from any thread and cuts whatever step is
// running; it stays in force, also for a Connect still to come, until the
// caller resets it.
//
// Failure descriptions quote the server's replies with the password masked;
// the client's own words and numbers are never touched.
#pragma once

#include "net/UDeviceLookup.h"
#include "net/UDeviceProtocol.h"
#include "stream/UStream.h"
#include "upload/UFtpError.h"
#include "upload/UFtpReply.h"

#include <asio.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class TFtpTransferType { Image };  // "TYPE I", the only one the device needs

class TFtpClient {
public:
  using TDuration = std::chrono::milliseconds;

  // Most bytes taken from the source stream and written at a time.
  static constexpr std::int64_t ChunkSize = 32768;

  // The waits a client has until it is told others (see their setters).
  static constexpr TDuration DefaultReadTimeout{180000};
  static constexpr TDuration DefaultReplyTimeout{180000};
  static constexpr TDuration DefaultTransferTimeout{180000};
  static constexpr TDuration DefaultDataConnectTimeout{10000};
  static constexpr TDuration DefaultNoDataReplyWait{2000};
  static constexpr TDuration DefaultQuitReplyWait{100};

  TFtpClient();
  ~TFtpClient();
  TFtpClient(const TFtpClient&) = delete;
  TFtpClient& operator=(const TFtpClient&) = delete;

  // For tests, which read and may change their options: the data
  // connection's listener once it listens, and the device's connection once
  // it is accepted and prepared, before the first byte goes out.
  struct TDataSocketProbe {
    std::function<void(asio::ip::tcp::acceptor&)> Listening;
    std::function<void(asio::ip::tcp::socket&)> Accepted;
  };
  void SetDataSocketProbe(TDataSocketProbe Value) { FDataSocketProbe = std::move(Value); }

  // Settings. They take effect at the next Connect; set them while no
  // operation runs.
  void SetHost(std::string Value) { FHost = std::move(Value); }  // dotted IPv4 address or host name
  const std::string& Host() const { return FHost; }
  // How a host name is looked up: the system's resolver unless a test names its own.
  void SetNameLookUp(TNameLookUp Value) { FNameLookUp = std::move(Value); }
  void SetPort(std::uint16_t Value) { FPort = Value; }
  std::uint16_t Port() const { return FPort; }
  void SetUsername(std::string Value) { FUsername = std::move(Value); }
  const std::string& Username() const { return FUsername; }
  void SetPassword(std::string Value) { FPassword = std::move(Value); }  // write-only
  void SetTransferType(TFtpTransferType Value) { FTransferType = Value; }
  TFtpTransferType TransferType() const { return FTransferType; }
  // An awaited reply must begin within this time...
  void SetReadTimeout(TDuration Value) { FReadTimeout = Value; }
  TDuration ReadTimeout() const { return FReadTimeout; }
  // ...and be complete within this time of its first byte.
  void SetReplyTimeout(TDuration Value) { FReplyTimeout = Value; }
  TDuration ReplyTimeout() const { return FReplyTimeout; }
  // Each chunk written to the data connection must be taken within this time.
  void SetTransferTimeout(TDuration Value) { FTransferTimeout = Value; }
  TDuration TransferTimeout() const { return FTransferTimeout; }
  // The device must open the data connection within this time after "STOR".
  void SetDataConnectTimeout(TDuration Value) { FDataConnectTimeout = Value; }
  TDuration DataConnectTimeout() const { return FDataConnectTimeout; }
  // When the device did not open it in time: how long Store still waits for
  // its answer to "STOR" before it gives up.
  void SetNoDataReplyWait(TDuration Value) { FNoDataReplyWait = Value; }
  TDuration NoDataReplyWait() const { return FNoDataReplyWait; }
  // How long Disconnect waits for the reply to "QUIT".
  void SetQuitReplyWait(TDuration Value) { FQuitReplyWait = Value; }
  TDuration QuitReplyWait() const { return FQuitReplyWait; }

  // Opens the control connection, logs in and selects the image type.
  // Returns only when all of that succeeded; otherwise raises EFtpError (or
  // whatever else went wrong, such as running out of memory) and leaves the
  // client disconnected. The host is read as LookUpDevice reads it: a name is
  // its first IPv4 address, and no other is tried. The TCP connect has the
  // system's time-out.
  void Connect();

  // Sends the whole of Source from its first byte under "STOR RemoteName" on
  // an active data connection, taking at most ChunkSize bytes per Read, and
  // returns once the device has acknowledged the file (or closed the control
  // connection in order after the whole image was sent). Raises EFtpError
  // otherwise; the control connection stays up unless the failure closed it.
  // The data connection ends in order only once the whole image was written
  // to it; every other end of it, the death of the process included, is a
  // reset, so that a device never takes a cut image for a whole one.
  void Store(TStream& Source, const std::string& RemoteName);

  // Sends "QUIT" if connected, reads the reply only if it comes within the
  // quit reply wait, and closes. Never fails.
  void Disconnect() noexcept;

  // From any thread: cuts the running operation, which then fails with the
  // cancellation message, and makes every later one, Connect included, fail
  // with it until ResetAbort. Every socket is closed.
  void Abort() noexcept;
  // Lets operations run again after Abort: whoever starts a new piece of
  // work calls it first, while no operation runs.
  void ResetAbort() noexcept { FAborted.store(false); }

  // True from a successful Connect until the control connection is closed.
  bool Connected() const { return FConnected.load(); }
  // The port announced with the latest "PORT", on which the device was to
  // connect back; 0 before any. Read it on the thread that ran Store.
  std::uint16_t DataPort() const { return FDataPort; }
  // The address of this PC that reached the device: the control
  // connection's own end, once the TCP connect succeeded; empty before. Read
  // it on the thread that ran Connect.
  const std::string& LocalAddress() const { return FLocalAddress; }

private:
  using tcp = asio::ip::tcp;

  bool Await(std::optional<TDuration> Timeout, const std::function<void()>& Cancel);
  [[noreturn]] void Fail(const std::string& Description, TFtpFailure Kind = TFtpFailure::Other);
  void FailIfAborted();
  std::string Quoted(const TFtpReply& Reply) const { return Reply.Text(FPassword); }
  void ResolveAndConnect();
  void Login();
  void SendCommand(const std::string& Verb, const std::string& Argument = {});
  std::optional<TFtpReply> ReadReplyOrClose(TDuration FirstByteWait, TDuration ReplyTime);
  TFtpReply ReadReply();
  std::uint16_t OpenListener();
  bool AcceptDataConnection();
  void SendImage(TStream& Source);
  void QuitAndClose() noexcept;
  void CloseData() noexcept;
  void CloseSockets() noexcept;
  void CloseAll() noexcept;

  std::string FHost;
  TNameLookUp FNameLookUp = SystemNameLookUp;
  std::uint16_t FPort = DeviceFtpPort;
  std::string FUsername;
  std::string FPassword;
  TFtpTransferType FTransferType = TFtpTransferType::Image;
  TDuration FReadTimeout = DefaultReadTimeout;
  TDuration FReplyTimeout = DefaultReplyTimeout;
  TDuration FTransferTimeout = DefaultTransferTimeout;
  TDuration FDataConnectTimeout = DefaultDataConnectTimeout;
  TDuration FNoDataReplyWait = DefaultNoDataReplyWait;
  TDuration FQuitReplyWait = DefaultQuitReplyWait;
  std::uint16_t FDataPort = 0;
  std::string FLocalAddress;
  TDataSocketProbe FDataSocketProbe;

  asio::io_context FIo;
  tcp::socket FControl{FIo};
  tcp::acceptor FListener{FIo};
  tcp::socket FData{FIo};
  std::array<char, 4096> FReadBuffer{};
  std::string FPending;  // read, but behind the end of the reply it came with
  TFtpReplyReader FReplyReader;
  std::vector<char> FChunk;
  std::atomic<bool> FConnected{false};
  std::atomic<bool> FAborted{false};
};
