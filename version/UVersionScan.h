// The search for devices on a range of addresses: the version protocol's
// handshake datagram to each address, at a bounded rate, in rounds (two, and
// a few more to the silent addresses while later rounds still find devices
// that earlier ones lost), and the addresses whose handshake reply came back
// from the device's version port. Nothing is sent to an address that the
// caller did not list. The full versions are the query's to ask.
#pragma once

#include "version/UVersionProtocol.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

// One datagram that came in, with the address (host order) and port it came from.
struct TScanDatagram {
  std::uint32_t Address = 0;
  std::uint16_t Port = 0;
  std::vector<std::uint8_t> Bytes;
};

// Where the handshakes go out and their replies come in.
class TScanSocket {
public:
  virtual ~TScanSocket() = default;
  // Sends Data as one datagram to Address:Port (host order); the system's
  // refusal to send it there (a broadcast address, a firewall of this PC, no
  // route), or no error when it went out.
  virtual std::error_code SendTo(std::uint32_t Address, std::uint16_t Port, std::span<const std::uint8_t> Data) = 0;
  // Waits up to Timeout for one datagram; none when none came. With a
  // Timeout of 0, only one that is there already.
  virtual std::optional<TScanDatagram> Receive(std::chrono::nanoseconds Timeout) = 0;
};

// One unconnected IPv4 UDP socket bound to any local address and a port the
// system chooses. An ICMP refusal of an earlier datagram, which some systems
// report on the next receive, is no datagram and ends no wait. Raises
// std::system_error when the system gives no socket.
class TUdpScanSocket final : public TScanSocket {
public:
  TUdpScanSocket();
  ~TUdpScanSocket() override;
  std::error_code SendTo(std::uint32_t Address, std::uint16_t Port, std::span<const std::uint8_t> Data) override;
  std::optional<TScanDatagram> Receive(std::chrono::nanoseconds Timeout) override;

private:
  // The socket and its I/O context, in the .cpp alone: the units that scan
  // need not compile Asio.
  struct TSocket;
  std::unique_ptr<TSocket> FSocket;
  std::vector<std::uint8_t> FScratch = std::vector<std::uint8_t>(2048);
};

struct TScanSettings {
  // A polite pace for a network of devices: a /24 in about 1.3 s a round.
  static constexpr int DefaultRate = 200;
  // The query makes two attempts; so does the scan, the second only to the
  // addresses that have not answered. A device found by a round after the
  // first shows that datagrams are lost: the silent addresses get another
  // round while one of the last two rounds (the first not counted) found a
  // device, up to MostRounds in all, at the same rate. Without loss a scan
  // stays at two rounds (an empty /16 at 10000 a second: about 13.5 s); at
  // most it takes three times the rounds.
  static constexpr int SureRounds = 2;
  static constexpr int MostRounds = 3 * SureRounds;
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  std::uint16_t Port = 0;  // the devices' version port
  int Rate = DefaultRate;  // handshake datagrams a second, at most
  int Rounds = SureRounds;    // made whatever they find
  int MaxRounds = MostRounds;  // the bound of the rounds that found devices add
  // How long the replies of a round are awaited after its last handshake:
  // the query's own wait for a handshake reply.
  std::chrono::nanoseconds AnswerWait = std::chrono::milliseconds(VersionProtocol::HandshakeWaitMs);
  TClock Clock = [] { return std::chrono::steady_clock::now(); };
  // Called between sends and between receives, at least every 20 ms of a
  // wait; raises to end the scan (Ctrl+C).
  std::function<void()> CheckStop = [] {};
  // Called for an address the system refuses to send to, with its reason;
  // that address is skipped, in later rounds too, and the scan goes on.
  std::function<void(std::uint32_t Address, const std::error_code& Reason)> OnRefused = [](auto, const auto&) {};
  // Called after each handshake sent and refused: the addresses probed at
  // least once, those that answered, and the handshakes still to send as
  // far as known (the rest of this round, and one per silent address in each
  // later round that will come whatever the rest finds; a round that finds
  // a device may add rounds, up to MaxRounds).
  std::function<void(std::size_t Probed, std::size_t Answered, std::size_t Left)> OnProgress = [](auto, auto, auto) {};
};

// The addresses (host order) of Addresses that answered a handshake, each
// once, in the order given. An answer is a datagram from an address that
// has had a handshake, from the settings' port, whose last byte is one of the
// handshake reply codes; any other datagram is foreign and ignored. A send
// the system refuses goes to the settings' OnRefused; other errors of the
// socket propagate.
std::vector<std::uint32_t> ProbeAddresses(const std::vector<std::uint32_t>& Addresses, TScanSocket& Socket,
                                          const TScanSettings& Settings);

// The local address (dotted decimal) by which this PC reaches Address:Port:
// a UDP socket connected there, from which nothing is sent; empty when the
// system has no route.
std::string LocalAddressTo(std::uint32_t Address, std::uint16_t Port);
