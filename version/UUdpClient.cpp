#include "version/UUdpClient.h"

#include "net/UDeviceLookup.h"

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

asio::ip::udp::endpoint TUdpClient::ResolveDevice()
{
  return {asio::ip::address_v4(LookUpDevice(FHost)), FPort};
}

void TUdpClient::Open()
{
  Close();
  const asio::ip::udp::endpoint Device = ResolveDevice();
  std::error_code Error;
  FSocket.open(asio::ip::udp::v4(), Error);
  if (!Error)
    FSocket.bind({asio::ip::address_v4::any(), 0}, Error);
  if (!Error)
    FSocket.connect(Device, Error);
  if (Error) {
    Close();
    Raise(Error);
  }
}

bool TUdpClient::IsOpen() const
{
  return FSocket.is_open();
}

void TUdpClient::Send(std::span<const std::uint8_t> Data)
{
  std::error_code Error;
  FSocket.send(asio::buffer(Data.data(), Data.size()), 0, Error);
  if (Error)
    Raise(Error);
}

std::size_t TUdpClient::Receive(std::span<std::uint8_t> Buffer, std::chrono::nanoseconds Timeout)
{
  if (!IsOpen())
    return 0;
  FScratch.resize(Buffer.size() + 1);
  std::error_code Error = asio::error::would_block;
  std::size_t Length = 0;
  FSocket.async_receive(asio::buffer(FScratch), [&](const std::error_code& Result, std::size_t Received) {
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
  FSocket.close(Ignored);
}

void TUdpClient::RunWithDeadline(std::chrono::nanoseconds Timeout)
{
  FContext.restart();
  FContext.run_for(Timeout);
  if (!FContext.stopped()) {
    std::error_code Ignored;
    FSocket.cancel(Ignored);
    FContext.run();
  }
}
