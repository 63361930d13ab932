// The version query's UDP client: one IPv4 datagram socket connected to the
// device, with a receive that waits at most a given time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Every failure raises std::system_error carrying the system's own
// description of the error, but for a host text that is a number and no
// address (EDeviceAddressError, from ParseDeviceAddress).
//
// Time-outs: Receive starts an asynchronous receive and runs the I/O context
// for at most the time-out; when the receive has not finished by then it is
// cancelled and the context runs once more so that its handler completes.
class TUdpClient {
public:
  TUdpClient();
  ~TUdpClient();
  TUdpClient(const TUdpClient&) = delete;
  TUdpClient& operator=(const TUdpClient&) = delete;

  const std::string& Host() const { return FHost; }
  // Stored for the next Open; a change closes the client when it is open.
  void SetHost(const std::string& Value);
  std::uint16_t Port() const { return FPort; }
  void SetPort(std::uint16_t Value);

  // Closes the client when open, then makes a socket bound to any local
  // address and a system-chosen port, connected to Host:Port, so that only
  // datagrams from there are received. Host is read by LookUpDevice: four
  // decimal numbers, or a host name to its first IPv4 address.
  void Open();
  bool IsOpen() const;
  // Sends the whole buffer as one datagram to the device.
  void Send(std::span<const std::uint8_t> Data);
  // Waits up to Timeout for one datagram and copies it to the start of
  // Buffer, leaving the bytes behind it as they were; returns its length.
  // Returns 0 and leaves Buffer untouched when none came or the client is
  // closed. A datagram longer than Buffer raises "Message too long".
  std::size_t Receive(std::span<std::uint8_t> Buffer, std::chrono::nanoseconds Timeout);
  // Closes the socket when open; nothing when not.
  void Close();

private:
  // The socket and its I/O context, in the .cpp alone: the units that use
  // the client need not compile Asio.
  struct TSocket;

  void RunWithDeadline(std::chrono::nanoseconds Timeout);

  std::string FHost;
  std::uint16_t FPort = 0;
  std::unique_ptr<TSocket> FSocket;
  // One byte longer than the caller's buffer, so that a datagram that would
  // not fit is seen instead of being cut silently.
  std::vector<std::uint8_t> FScratch;
};
