/*
 * Exchanges datagrams with one device over an IPv4 UDP socket. Open looks the host up and
 * connects; a changed host or port closes the socket, so Open must follow. Receive starts an
 * asynchronous read that RunWithDeadline drives on the calling thread. Socket failures are raised
 * as std::system_error, while a passed deadline makes Receive return 0.
 */
#include "version/UUdpClient.h"

#include "net/UDeviceLookup.h"

#include <asio.hpp>

#include <algorithm>
#include <system_error>

namespace {

[[noreturn]] void Raise(const std::error_code& Error)
{
  // Without a context text what() is the system's description alone, which
  // is what the error box shows.
  throw std::system_error(Error);
}

}  // namespace

// Context comes first because Socket is built on it and must be destroyed before it.
struct TUdpClient::TSocket {
  asio::io_context Context;
  asio::ip::udp::socket Socket{Context};
};

TUdpClient::TUdpClient() : FSocket(std::make_unique<TSocket>()) {}

TUdpClient::~TUdpClient() = default;

void TUdpClient::SetHost(const std::string& Value)
{
  if (Value == FHost)
    return;
  Close();
  FHost = Value;
}

void TUdpClient::SetPort(std::uint16_t Value)
{
  if (Value == FPort)
    return;
  Close();
  FPort = Value;
}

void TUdpClient::Open()
{
  Close();
  const asio::ip::udp::endpoint Device{asio::ip::address_v4(LookUpDevice(FHost)), FPort};
  asio::ip::udp::socket& Socket = FSocket->Socket;
  std::error_code Error;
  Socket.open(asio::ip::udp::v4(), Error);
  if (!Error)
    Socket.bind({asio::ip::address_v4::any(), 0}, Error);
  // Fixes the peer: Send needs no address, and datagrams from other senders are not delivered.
  if (!Error)
    Socket.connect(Device, Error);
  if (Error) {
    Close();
    Raise(Error);
  }
}

bool TUdpClient::IsOpen() const
{
  return FSocket->Socket.is_open();
}

void TUdpClient::Send(std::span<const std::uint8_t> Data)
{
  std::error_code Error;
  FSocket->Socket.send(asio::buffer(Data.data(), Data.size()), 0, Error);
  if (Error)
    Raise(Error);
}

std::size_t TUdpClient::Receive(std::span<std::uint8_t> Buffer, std::chrono::nanoseconds Timeout)
{
  if (!IsOpen())
    return 0;
  // The spare byte exposes an oversized datagram: with a 4-byte Buffer, 5 received bytes raise
  // message_size instead of passing as 4.
  FScratch.resize(Buffer.size() + 1);
  std::error_code Error = asio::error::would_block;
  std::size_t Length = 0;
  FSocket->Socket.async_receive(asio::buffer(FScratch), [&](const std::error_code& Result, std::size_t Received) {
    Error = Result;
    Length = Received;
  });
  RunWithDeadline(Timeout);
  if (Error == asio::error::operation_aborted)
    return 0;
  if (Error)
    Raise(Error);
  if (Length > Buffer.size())
    Raise(asio::error::message_size);
  std::copy_n(FScratch.begin(), Length, Buffer.begin());
  return Length;
}

void TUdpClient::Close()
{
  std::error_code Ignored;
  FSocket->Socket.close(Ignored);
}

void TUdpClient::RunWithDeadline(std::chrono::nanoseconds Timeout)
{
  asio::io_context& Context = FSocket->Context;
  // A context that ran out of work stays stopped; without the restart, run_for would return at
  // once.
  Context.restart();
  Context.run_for(Timeout);
  if (!Context.stopped()) {
    std::error_code Ignored;
    FSocket->Socket.cancel(Ignored);
    // Runs the cancelled handler now, since it writes to Receive's locals by reference.
    Context.run();
  }
}
