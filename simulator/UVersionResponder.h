// The simulated device's version responder: a UDP socket (on 127.0.0.1
// unless told otherwise) served by its own thread, answering handshake and
// request datagrams from a script and recording every datagram it receives.
// The device simulator and the tests share it.
#pragma once

#include "version/UVersionProtocol.h"

#include <asio.hpp>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// What the device sends back for one datagram.
struct TResponderAnswer {
  static TResponderAnswer Silence() { return {}; }
  // A one-byte answer, such as the proceed code.
  static TResponderAnswer Code(std::uint8_t Value) { return Raw({Value}); }
  static TResponderAnswer Raw(std::vector<std::uint8_t> Data);
  // The same answer, sent this long after the datagram came.
  TResponderAnswer After(std::chrono::milliseconds Wait) const;
  // The same answer, sent from another local port than the device's.
  TResponderAnswer FromAnotherPort() const;

  bool Silent = true;
  std::vector<std::uint8_t> Bytes;
  std::chrono::milliseconds Delay{0};
  bool FromOtherPort = false;
};

enum class TDatagramKind { Handshake, Request, Other };

struct TResponderDatagram {
  TDatagramKind Kind = TDatagramKind::Other;
  std::vector<std::uint8_t> Bytes;
  std::chrono::steady_clock::time_point Time;
  asio::ip::udp::endpoint From;
};

class TVersionResponder {
public:
  // The handshake datagram's byte, for tests that play the PC.
  static constexpr std::uint8_t HandshakeByte = VersionProtocol::HandshakeByte;

  // Port 0: a port chosen by the system; see Port(). Raises asio's
  // system_error when the socket cannot be bound.
  explicit TVersionResponder(std::uint16_t RequestedPort = 0,
                       const asio::ip::address_v4& Address = asio::ip::address_v4::loopback());
  ~TVersionResponder();
  TVersionResponder(const TVersionResponder&) = delete;
  TVersionResponder& operator=(const TVersionResponder&) = delete;

  std::uint16_t Port() const { return FLocalPort; }

  // The n-th handshake datagram (counted from the start) gets Answers[n];
  // every one after the list gets Then. Likewise for request frames. Other
  // datagrams are recorded and not answered. Default: silence.
  void ScriptHandshakes(std::vector<TResponderAnswer> Answers, TResponderAnswer Then = TResponderAnswer::Silence());
  void ScriptRequests(std::vector<TResponderAnswer> Answers, TResponderAnswer Then = TResponderAnswer::Silence());
  // On: the two scripts count for each client (address and port) apart, so
  // every query, which opens a socket of its own, starts them afresh. Off
  // (the default): they count over every datagram from anyone.
  void SetScriptPerClient(bool Value);
  // Off: datagrams are answered but not kept, so a long run does not grow;
  // Received() and Count() then see only what came before.
  void SetRecording(bool Value);

  // Returns once every datagram that reached the device before the call has
  // been answered; delayed answers are only scheduled by then. On loopback
  // a datagram has normally reached the device by the time its send returns;
  // a receive time-out of a few ms covers the rare late delivery.
  void Settle();

  std::vector<TResponderDatagram> Received() const;
  std::size_t Count(TDatagramKind Kind) const;

private:
  struct TScript {
    std::vector<TResponderAnswer> Answers;
    TResponderAnswer Then;
    const TResponderAnswer& At(std::size_t Index) const;
  };
  // How far a client (or everyone) has come through the two scripts.
  struct TProgress {
    std::size_t Handshakes = 0;
    std::size_t Requests = 0;
    std::chrono::steady_clock::time_point LastSeen;
  };
  struct TPending {
    std::chrono::steady_clock::time_point Due;
    TResponderAnswer Answer;
    asio::ip::udp::endpoint To;
  };

  void Serve();
  bool ReceiveOne();
  void SendDue();
  void Send(const TResponderAnswer& Answer, const asio::ip::udp::endpoint& To);
  void WaitForWork();
  TProgress& ProgressOf(const asio::ip::udp::endpoint& Client);

  asio::io_context FContext;
  asio::ip::udp::socket FSocket{FContext};
  asio::ip::udp::socket FOtherSocket{FContext};
  std::uint16_t FLocalPort = 0;
  std::vector<std::uint8_t> FScratch = std::vector<std::uint8_t>(65536);
  std::vector<TPending> FPending;  // touched by the device thread only

  mutable std::mutex FMutex;
  std::condition_variable FSettled;
  TScript FHandshakes;
  TScript FRequests;
  bool FPerClient = false;
  bool FRecording = true;
  TProgress FEveryone;
  std::map<asio::ip::udp::endpoint, TProgress> FClients;
  std::vector<TResponderDatagram> FRecord;
  std::uint64_t FSettleRequested = 0;
  std::uint64_t FSettleDone = 0;
  bool FStopping = false;
  std::thread FThread;
};
