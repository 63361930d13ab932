#include "simulator/UVersionResponder.h"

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
  FSocket.open(asio::ip::udp::v4());
  FSocket.bind({Address, RequestedPort});
  FSocket.non_blocking(true);
  FLocalPort = FSocket.local_endpoint().port();
  FOtherSocket.open(asio::ip::udp::v4());
  FOtherSocket.bind({Address, 0});
  FThread = std::thread([this] { Serve(); });
}

TVersionResponder::~TVersionResponder()
{
  {
    std::lock_guard Lock(FMutex);
    FStopping = true;
  }
  asio::post(FContext, [this] { FContext.stop(); });
  FThread.join();
}

void TVersionResponder::ScriptHandshakes(std::vector<TResponderAnswer> Answers, TResponderAnswer Then)
{
  std::lock_guard Lock(FMutex);
  FHandshakes = {std::move(Answers), std::move(Then)};
  FEveryone.Handshakes = 0;
  FClients.clear();
}

void TVersionResponder::ScriptRequests(std::vector<TResponderAnswer> Answers, TResponderAnswer Then)
{
  std::lock_guard Lock(FMutex);
  FRequests = {std::move(Answers), std::move(Then)};
  FEveryone.Requests = 0;
  FClients.clear();
}

void TVersionResponder::SetScriptPerClient(bool Value)
{
  std::lock_guard Lock(FMutex);
  FPerClient = Value;
}

void TVersionResponder::SetRecording(bool Value)
{
  std::lock_guard Lock(FMutex);
  FRecording = Value;
}

// Called with FMutex held.
TVersionResponder::TProgress& TVersionResponder::ProgressOf(const asio::ip::udp::endpoint& Client)
{
  if (!FPerClient)
    return FEveryone;
  const auto Now = std::chrono::steady_clock::now();
  // A query lasts about 3 s at most; clients quiet for much longer are done.
  // A flood of new clients only restarts the scripts of everyone.
  if (FClients.size() >= 256)
    std::erase_if(FClients, [&](const auto& Entry) { return Now - Entry.second.LastSeen > std::chrono::seconds(30); });
  if (FClients.size() >= 4096)
    FClients.clear();
  TProgress& Progress = FClients[Client];
  Progress.LastSeen = Now;
  return Progress;
}

void TVersionResponder::Settle()
{
  std::unique_lock Lock(FMutex);
  const std::uint64_t Generation = ++FSettleRequested;
  // Wakes the device thread if it is waiting for a datagram.
  asio::post(FContext, [this] { FContext.stop(); });
  FSettled.wait(Lock, [&] { return FSettleDone >= Generation; });
}

std::vector<TResponderDatagram> TVersionResponder::Received() const
{
  std::lock_guard Lock(FMutex);
  return FRecord;
}

std::size_t TVersionResponder::Count(TDatagramKind Kind) const
{
  std::lock_guard Lock(FMutex);
  return static_cast<std::size_t>(
      std::count_if(FRecord.begin(), FRecord.end(), [&](const TResponderDatagram& D) { return D.Kind == Kind; }));
}

void TVersionResponder::Serve()
{
  while (true) {
    std::uint64_t Generation = 0;
    {
      std::lock_guard Lock(FMutex);
      if (FStopping)
        return;
      Generation = FSettleRequested;
    }
    // Read the request for settling first: every datagram sent before it
    // was made is then already queued and is drained here.
    while (ReceiveOne()) {
    }
    SendDue();
    {
      std::lock_guard Lock(FMutex);
      FSettleDone = Generation;
    }
    FSettled.notify_all();
    WaitForWork();
  }
}

bool TVersionResponder::ReceiveOne()
{
  asio::ip::udp::endpoint From;
  std::error_code Error;
  const std::size_t Length = FSocket.receive_from(asio::buffer(FScratch), From, 0, Error);
  if (Error == asio::error::would_block || Error == asio::error::try_again)
    return false;
  if (Error)
    return true;  // a reported ICMP error of an earlier send; nothing to read

  TResponderDatagram Datagram;
  Datagram.Bytes.assign(FScratch.begin(), FScratch.begin() + static_cast<std::ptrdiff_t>(Length));
  Datagram.Time = std::chrono::steady_clock::now();
  Datagram.From = From;
  const auto& Request = VersionProtocol::RequestFrame;
  if (Length == 1 && Datagram.Bytes[0] == VersionProtocol::HandshakeByte)
    Datagram.Kind = TDatagramKind::Handshake;
  else if (std::equal(Datagram.Bytes.begin(), Datagram.Bytes.end(), Request.begin(), Request.end()))
    Datagram.Kind = TDatagramKind::Request;

  TResponderAnswer Answer;
  {
    std::lock_guard Lock(FMutex);
    if (Datagram.Kind == TDatagramKind::Handshake)
      Answer = FHandshakes.At(ProgressOf(From).Handshakes++);
    else if (Datagram.Kind == TDatagramKind::Request)
      Answer = FRequests.At(ProgressOf(From).Requests++);
    if (FRecording)
      FRecord.push_back(std::move(Datagram));
  }
  if (Answer.Silent)
    return true;
  if (Answer.Delay.count() > 0)
    FPending.push_back({std::chrono::steady_clock::now() + Answer.Delay, std::move(Answer), From});
  else
    Send(Answer, From);
  return true;
}

void TVersionResponder::SendDue()
{
  const auto Now = std::chrono::steady_clock::now();
  // Due answers go out in the order they were scheduled.
  auto Due = std::stable_partition(FPending.begin(), FPending.end(), [&](const TPending& P) { return P.Due <= Now; });
  for (auto It = FPending.begin(); It != Due; ++It)
    Send(It->Answer, It->To);
  FPending.erase(FPending.begin(), Due);
}

void TVersionResponder::Send(const TResponderAnswer& Answer, const asio::ip::udp::endpoint& To)
{
  std::error_code Ignored;
  auto& From = Answer.FromOtherPort ? FOtherSocket : FSocket;
  From.send_to(asio::buffer(Answer.Bytes), To, 0, Ignored);
}

void TVersionResponder::WaitForWork()
{
  // Waits until a datagram is readable, the next delayed answer is due, or
  // Settle or the destructor wakes the thread: run the context for at most
  // that long, then cancel the wait and run again to complete it.
  auto Timeout = std::chrono::steady_clock::duration(std::chrono::milliseconds(5));
  const auto Now = std::chrono::steady_clock::now();
  for (const TPending& P : FPending)
    Timeout = std::min(Timeout, std::max(P.Due - Now, std::chrono::steady_clock::duration::zero()));
  FSocket.async_wait(asio::socket_base::wait_read, [](const std::error_code&) {});
  FContext.restart();
  FContext.run_for(Timeout);
  std::error_code Ignored;
  FSocket.cancel(Ignored);
  FContext.restart();
  FContext.run();
}
