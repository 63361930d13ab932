#include "device/UVersionResponder.h"

#include <algorithm>

TResponderAnswer TResponderAnswer::Raw(std::vector<std::uint8_t> Data)
{
  TResponderAnswer Answer;
  Answer.Silent = false;
  Answer.Bytes = std::move(Data);
  return Answer;
}

TResponderAnswer TResponderAnswer::After(std::chrono::milliseconds Wait) const
{
  TResponderAnswer Answer = *this;
  Answer.Delay = Wait;
  return Answer;
}

TResponderAnswer TResponderAnswer::FromAnotherPort() const
{
  TResponderAnswer Answer = *this;
  Answer.FromOtherPort = true;
  return Answer;
}

const TResponderAnswer& TVersionResponder::TScript::At(std::size_t Index) const
{
  return Index < Answers.size() ? Answers[Index] : Then;
}

TVersionResponder::TVersionResponder(std::uint16_t RequestedPort, const asio::ip::address_v4& Address)
{
  Socket.open(asio::ip::udp::v4());
  Socket.bind({Address, RequestedPort});
  Socket.non_blocking(true);
  LocalPort = Socket.local_endpoint().port();
  OtherSocket.open(asio::ip::udp::v4());
  OtherSocket.bind({Address, 0});
  Thread = std::thread([this] { Serve(); });
}

TVersionResponder::~TVersionResponder()
{
  {
    std::lock_guard Lock(Mutex);
    Stopping = true;
  }
  asio::post(Context, [this] { Context.stop(); });
  Thread.join();
}

void TVersionResponder::ScriptHandshakes(std::vector<TResponderAnswer> Answers, TResponderAnswer Then)
{
  std::lock_guard Lock(Mutex);
  Handshakes = {std::move(Answers), std::move(Then)};
  Everyone.Handshakes = 0;
  Clients.clear();
}

void TVersionResponder::ScriptRequests(std::vector<TResponderAnswer> Answers, TResponderAnswer Then)
{
  std::lock_guard Lock(Mutex);
  Requests = {std::move(Answers), std::move(Then)};
  Everyone.Requests = 0;
  Clients.clear();
}

void TVersionResponder::SetScriptPerClient(bool Value)
{
  std::lock_guard Lock(Mutex);
  PerClient = Value;
}

void TVersionResponder::SetRecording(bool Value)
{
  std::lock_guard Lock(Mutex);
  Recording = Value;
}

// Called with Mutex held.
TVersionResponder::TProgress& TVersionResponder::ProgressOf(const asio::ip::udp::endpoint& Client)
{
  if (!PerClient)
    return Everyone;
  const auto Now = std::chrono::steady_clock::now();
  // A query lasts about 3 s at most; clients quiet for much longer are done.
  // A flood of new clients only restarts the scripts of everyone.
  if (Clients.size() >= 256)
    std::erase_if(Clients, [&](const auto& Entry) { return Now - Entry.second.LastSeen > std::chrono::seconds(30); });
  if (Clients.size() >= 4096)
    Clients.clear();
  TProgress& Progress = Clients[Client];
  Progress.LastSeen = Now;
  return Progress;
}

void TVersionResponder::Settle()
{
  std::unique_lock Lock(Mutex);
  const std::uint64_t Generation = ++SettleRequested;
  // Wakes the device thread if it is waiting for a datagram.
  asio::post(Context, [this] { Context.stop(); });
  Settled.wait(Lock, [&] { return SettleDone >= Generation; });
}

std::vector<TResponderDatagram> TVersionResponder::Received() const
{
  std::lock_guard Lock(Mutex);
  return Record;
}

std::size_t TVersionResponder::Count(TDatagramKind Kind) const
{
  std::lock_guard Lock(Mutex);
  return static_cast<std::size_t>(
      std::count_if(Record.begin(), Record.end(), [&](const TResponderDatagram& D) { return D.Kind == Kind; }));
}

void TVersionResponder::Serve()
{
  while (true) {
    std::uint64_t Generation = 0;
    {
      std::lock_guard Lock(Mutex);
      if (Stopping)
        return;
      Generation = SettleRequested;
    }
    // Read the request for settling first: every datagram sent before it
    // was made is then already queued and is drained here.
    while (ReceiveOne()) {
    }
    SendDue();
    {
      std::lock_guard Lock(Mutex);
      SettleDone = Generation;
    }
    Settled.notify_all();
    WaitForWork();
  }
}

bool TVersionResponder::ReceiveOne()
{
  asio::ip::udp::endpoint From;
  std::error_code Error;
  const std::size_t Length = Socket.receive_from(asio::buffer(Scratch), From, 0, Error);
  if (Error == asio::error::would_block || Error == asio::error::try_again)
    return false;
  if (Error)
    return true;  // a reported ICMP error of an earlier send; nothing to read

  TResponderDatagram Datagram;
  Datagram.Bytes.assign(Scratch.begin(), Scratch.begin() + static_cast<std::ptrdiff_t>(Length));
  Datagram.Time = std::chrono::steady_clock::now();
  Datagram.From = From;
  const auto& Request = VersionProtocol::RequestFrame;
  if (Length == 1 && Datagram.Bytes[0] == VersionProtocol::HandshakeByte)
    Datagram.Kind = TDatagramKind::Handshake;
  else if (std::equal(Datagram.Bytes.begin(), Datagram.Bytes.end(), Request.begin(), Request.end()))
    Datagram.Kind = TDatagramKind::Request;

  TResponderAnswer Answer;
  {
    std::lock_guard Lock(Mutex);
    if (Datagram.Kind == TDatagramKind::Handshake)
      Answer = Handshakes.At(ProgressOf(From).Handshakes++);
    else if (Datagram.Kind == TDatagramKind::Request)
      Answer = Requests.At(ProgressOf(From).Requests++);
    if (Recording)
      Record.push_back(std::move(Datagram));
  }
  if (Answer.Silent)
    return true;
  if (Answer.Delay.count() > 0)
    Pending.push_back({std::chrono::steady_clock::now() + Answer.Delay, std::move(Answer), From});
  else
    Send(Answer, From);
  return true;
}

void TVersionResponder::SendDue()
{
  const auto Now = std::chrono::steady_clock::now();
  // Due answers go out in the order they were scheduled.
  auto Due = std::stable_partition(Pending.begin(), Pending.end(), [&](const TPending& P) { return P.Due <= Now; });
  for (auto It = Pending.begin(); It != Due; ++It)
    Send(It->Answer, It->To);
  Pending.erase(Pending.begin(), Due);
}

void TVersionResponder::Send(const TResponderAnswer& Answer, const asio::ip::udp::endpoint& To)
{
  std::error_code Ignored;
  auto& From = Answer.FromOtherPort ? OtherSocket : Socket;
  From.send_to(asio::buffer(Answer.Bytes), To, 0, Ignored);
}

void TVersionResponder::WaitForWork()
{
  // Waits until a datagram is readable, the next delayed answer is due, or
  // Settle or the destructor wakes the thread: run the context for at most
  // that long, then cancel the wait and run again to complete it.
  auto Timeout = std::chrono::steady_clock::duration(std::chrono::milliseconds(5));
  const auto Now = std::chrono::steady_clock::now();
  for (const TPending& P : Pending)
    Timeout = std::min(Timeout, std::max(P.Due - Now, std::chrono::steady_clock::duration::zero()));
  Socket.async_wait(asio::socket_base::wait_read, [](const std::error_code&) {});
  Context.restart();
  Context.run_for(Timeout);
  std::error_code Ignored;
  Socket.cancel(Ignored);
  Context.restart();
  Context.run();
}
