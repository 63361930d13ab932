#include "simulator/UServerPort.h"

#include <winsock2.h>

namespace {

// SO_EXCLUSIVEADDRUSE, as a socket option of Asio's.
struct TExclusiveAddressUse {
  int Value = 1;
  template <typename TProtocol> int level(const TProtocol&) const { return SOL_SOCKET; }
  template <typename TProtocol> int name(const TProtocol&) const { return SO_EXCLUSIVEADDRUSE; }
  template <typename TProtocol> const int* data(const TProtocol&) const { return &Value; }
  template <typename TProtocol> std::size_t size(const TProtocol&) const { return sizeof Value; }
};

}  // namespace

// The port for this socket alone. Windows' SO_REUSEADDR would let it bind a
// port that another program listens on, which then goes on taking the
// connections; and a port in TIME_WAIT does not keep a listener from it.
void PrepareToListen(asio::ip::tcp::acceptor& Acceptor) { Acceptor.set_option(TExclusiveAddressUse{}); }

std::string BindAdvice(const std::error_code& Error)
{
  // Windows denies access to a port that another program holds for itself
  // alone, or that it keeps back for its own services. No port needs
  // privileges.
  if (Error == asio::error::address_in_use || Error == asio::error::access_denied)
    return PortInUseAdvice;
  if (Error == std::error_code(WSAEADDRNOTAVAIL, asio::error::get_system_category()))
    return "Give an address of this PC with --address.";
  return {};
}
