#include "simulator/UServerPort.h"

#include <cerrno>

// A restarted server need not wait until the connections of the last one
// have left TIME_WAIT.
void PrepareToListen(asio::ip::tcp::acceptor& Acceptor)
{
  Acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
}

std::string BindAdvice(const std::error_code& Error)
{
  // Asio reports socket errors in a category of its own.
  if (Error == asio::error::access_denied || Error == asio::error::no_permission)
    return "Ports below 1024 need privileges: run it as root, or grant it the bind capability once with"
           " setcap cap_net_bind_service=+ep on the program file.";
  if (Error == asio::error::address_in_use)
    return PortInUseAdvice;
  if (Error == std::error_code(EADDRNOTAVAIL, asio::error::get_system_category()))
    return "Give an address of this PC with --address.";
  return {};
}
