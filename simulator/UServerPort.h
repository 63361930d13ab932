// How the simulated device's FTP server takes its port, and what to do when
// it cannot: both differ between systems. The system's part is in
// UServerPortPosix.cpp and UServerPortWin32.cpp.
#pragma once

#include <asio.hpp>

#include <string>
#include <system_error>

// Sets what a listening socket needs before it binds.
void PrepareToListen(asio::ip::tcp::acceptor& Acceptor);

// One sentence on what to do when a port cannot be bound for Error; empty
// when there is nothing to advise.
std::string BindAdvice(const std::error_code& Error);

inline constexpr char PortInUseAdvice[] =
    "Another program uses that port (an FTP server on port 21, say): stop it, or choose another port with"
    " --udp-port or --ftp-port.";
