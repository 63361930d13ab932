#include "version/UVersionScan.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <unordered_map>

#ifdef _WIN32
#include <mstcpip.h>
#endif

struct TUdpScanSocket::TSocket {
  asio::io_context Context;
  asio::ip::udp::socket Socket{Context};
};

TUdpScanSocket::TUdpScanSocket() : FSocket(std::make_unique<TSocket>())
{
  asio::ip::udp::socket& Socket = FSocket->Socket;
  Socket.open(asio::ip::udp::v4());
  Socket.bind({asio::ip::address_v4::any(), 0});
#ifdef _WIN32
  // Windows reports an ICMP port-unreachable for an earlier send as a reset
  // of the next receive; a scan meets many.
  BOOL Off = FALSE;
  DWORD Returned = 0;
  WSAIoctl(Socket.native_handle(), SIO_UDP_CONNRESET, &Off, sizeof Off, nullptr, 0, &Returned, nullptr, nullptr);
#endif
}

TUdpScanSocket::~TUdpScanSocket() = default;

std::error_code TUdpScanSocket::SendTo(std::uint32_t Address, std::uint16_t Port, std::span<const std::uint8_t> Data)
{
  std::error_code Error;
  FSocket->Socket.send_to(asio::buffer(Data.data(), Data.size()), {asio::ip::address_v4(Address), Port}, 0, Error);
  // A refusal of an earlier datagram may surface here too; it says nothing of this one.
  if (Error == asio::error::connection_refused || Error == asio::error::connection_reset)
    return {};
  return Error;
}

std::optional<TScanDatagram> TUdpScanSocket::Receive(std::chrono::nanoseconds Timeout)
{
  asio::ip::udp::socket& Socket = FSocket->Socket;
  asio::io_context& Context = FSocket->Context;
  // No wait: only a datagram that is there already, looked for without the
  // timer (whose wait the system rounds up to a millisecond).
  if (Timeout <= std::chrono::nanoseconds::zero()) {
    std::error_code Error;
    if (Socket.available(Error) == 0 || Error)
      return std::nullopt;
    Timeout = std::chrono::milliseconds(1);
  }
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  for (;;) {
    std::error_code Error = asio::error::would_block;
    std::size_t Length = 0;
    asio::ip::udp::endpoint From;
    Socket.async_receive_from(asio::buffer(FScratch), From, [&](const std::error_code& Result, std::size_t Received) {
      Error = Result;
      Length = Received;
    });
    Context.restart();
    Context.run_until(Deadline);
    if (!Context.stopped()) {
      std::error_code Ignored;
      Socket.cancel(Ignored);
      Context.run();
    }
    if (Error == asio::error::operation_aborted)
      return std::nullopt;
    if (Error == asio::error::connection_refused || Error == asio::error::connection_reset ||
        Error == asio::error::message_size) {
      if (std::chrono::steady_clock::now() >= Deadline)
        return std::nullopt;
      continue;
    }
    if (Error)
      throw std::system_error(Error);
    if (!From.address().is_v4())
      continue;
    return TScanDatagram{From.address().to_v4().to_uint(), From.port(),
                         std::vector<std::uint8_t>(FScratch.begin(), FScratch.begin() + static_cast<std::ptrdiff_t>(Length))};
  }
}

namespace {

bool IsHandshakeReply(const std::vector<std::uint8_t>& Bytes)
{
  using namespace VersionProtocol;
  return !Bytes.empty() &&
         (Bytes.back() == ProceedCode || Bytes.back() == RepeatCode || Bytes.back() == SkipCode);
}

}  // namespace

std::vector<std::uint32_t> ProbeAddresses(const std::vector<std::uint32_t>& Addresses, TScanSocket& Socket,
                                          const TScanSettings& Settings)
{
  using namespace std::chrono;
  constexpr nanoseconds Slice = milliseconds(20);
  // The system's waits are whole milliseconds: a shorter pause before the
  // next handshake only takes what has come in, and the pace is kept by
  // NextSend, on average and over every millisecond (--rate 10000: ten
  // handshakes a millisecond, never more).
  constexpr nanoseconds ShortestWait = milliseconds(1);
  // How late a wait the system ended may be made up by handshakes sent at
  // once: up to 5 ms of them (50 at --rate 10000, one at the default 200);
  // after a longer delay the pace starts afresh, never to catch up more.
  constexpr nanoseconds MadeUp = milliseconds(5);
  const nanoseconds Interval = duration_cast<nanoseconds>(seconds(1)) / std::max(Settings.Rate, 1);
  const std::array<std::uint8_t, 1> Handshake{VersionProtocol::HandshakeByte};

  std::unordered_map<std::uint32_t, std::size_t> Index;
  for (std::size_t I = 0; I < Addresses.size(); ++I)
    Index.emplace(Addresses[I], I);
  std::vector<bool> Sent(Addresses.size(), false);
  std::vector<bool> Answered(Addresses.size(), false);
  std::vector<bool> Refused(Addresses.size(), false);

  // Counted as they change, so that the progress costs nothing per send.
  std::size_t Probed = 0;
  std::size_t Answers = 0;
  std::size_t Silent = Addresses.size();  // neither answered nor refused

  const auto Take = [&](const TScanDatagram& Datagram) {
    if (Datagram.Port != Settings.Port || !IsHandshakeReply(Datagram.Bytes))
      return;
    const auto Found = Index.find(Datagram.Address);
    if (Found != Index.end() && Sent[Found->second] && !Answered[Found->second]) {
      Answered[Found->second] = true;
      ++Answers;
      --Silent;
    }
  };
  // Takes what comes in until Deadline, looking for the stop between receives.
  const auto Listen = [&](steady_clock::time_point Deadline) {
    for (;;) {
      Settings.CheckStop();
      const auto Now = Settings.Clock();
      if (Now >= Deadline)
        return;
      if (Deadline - Now < ShortestWait) {
        while (std::optional<TScanDatagram> Datagram = Socket.Receive(nanoseconds::zero()))
          Take(*Datagram);
        return;
      }
      if (std::optional<TScanDatagram> Datagram = Socket.Receive(std::min<nanoseconds>(Deadline - Now, Slice)))
        Take(*Datagram);
    }
  };

  // The devices found by each round that has ended (the replies that came
  // in during its handshakes and its wait).
  std::vector<std::size_t> FoundBy;
  std::size_t AnswersBefore = 0;  // found by the rounds that have ended
  // The last round that comes whatever the rest of the current one finds,
  // FoundNow the devices it has found so far: the sure rounds, and the two
  // after each round but the first that found a device, within the bound.
  const auto LastRound = [&](std::size_t FoundNow) {
    const int Current = static_cast<int>(FoundBy.size());
    int Last = Settings.Rounds - 1;
    for (int Round = 1; Round <= Current; ++Round)
      if ((Round < Current ? FoundBy[static_cast<std::size_t>(Round)] : FoundNow) > 0)
        Last = std::max(Last, Round + 2);
    return std::min(Last, std::max(Settings.Rounds, Settings.MaxRounds) - 1);
  };
  const auto Progress = [&](int Round, std::size_t Next) {
    const auto Later = static_cast<std::size_t>(LastRound(Answers - AnswersBefore) - Round) * Silent;
    Settings.OnProgress(Probed, Answers, Addresses.size() - Next + Later);
  };

  auto NextSend = Settings.Clock();
  for (int Round = 0; Round <= LastRound(0); ++Round) {
    bool Any = false;
    for (std::size_t I = 0; I < Addresses.size(); ++I) {
      if (Answered[I] || Refused[I])
        continue;
      Listen(NextSend);
      if (Answered[I])
        continue;
      if (const std::error_code Error = Socket.SendTo(Addresses[I], Settings.Port, Handshake)) {
        Refused[I] = true;
        --Silent;
        Settings.OnRefused(Addresses[I], Error);
      } else {
        Probed += Sent[I] ? 0 : 1;
        Sent[I] = true;
        Any = true;
      }
      Progress(Round, I + 1);
      // Never faster than the rate, also after a pause that left the pace
      // behind; only a short delay is made up.
      const auto Now = Settings.Clock();
      NextSend = (Now - NextSend > MadeUp ? Now : NextSend) + Interval;
    }
    if (!Any)
      break;
    Listen(Settings.Clock() + Settings.AnswerWait);
    FoundBy.push_back(Answers - AnswersBefore);
    AnswersBefore = Answers;
  }

  std::vector<std::uint32_t> Result;
  for (std::size_t I = 0; I < Addresses.size(); ++I)
    if (Answered[I])
      Result.push_back(Addresses[I]);
  return Result;
}

std::string LocalAddressTo(std::uint32_t Address, std::uint16_t Port)
{
  asio::io_context Context;
  asio::ip::udp::socket Socket(Context);
  std::error_code Error;
  Socket.open(asio::ip::udp::v4(), Error);
  if (!Error)
    Socket.connect({asio::ip::address_v4(Address), Port}, Error);
  if (Error)
    return {};
  const asio::ip::udp::endpoint Local = Socket.local_endpoint(Error);
  return Error ? std::string() : Local.address().to_string();
}
