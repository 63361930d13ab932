// For tests of the FTP client's data connection, which read and may change
// its sockets' options (TFtpClient::SetDataSocketProbe). Apart from its own
// header so that the units that only use the client need not compile Asio:
// only the client itself and the tests include this one.
#pragma once

#include <asio.hpp>

#include <functional>

// Called on the thread that runs Store: with the data connection's listener
// once it listens, and with the device's connection once it is accepted and
// prepared, before the first byte goes out.
struct TFtpDataSocketProbe {
  std::function<void(asio::ip::tcp::acceptor&)> Listening;
  std::function<void(asio::ip::tcp::socket&)> Accepted;
};
