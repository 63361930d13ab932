#include "version/UVersionQuery.h"

#include <algorithm>

namespace {

// Datagrams of the exchange with the device's version responder.
constexpr std::uint8_t HandshakeByte = 0x3A;
constexpr std::uint8_t ProceedCode = 0xA1;  // send the request
constexpr std::uint8_t RepeatCode = 0xA2;   // send the handshake again
constexpr std::uint8_t SkipCode = 0xA3;     // this reply is the answer; no request
constexpr std::uint8_t AcknowledgeByte = 0xA1;
constexpr std::uint8_t MarkerByte = 0xA6;
constexpr std::uint8_t EndByte = 0xA6;
// A reply header is acknowledge, two echoed command bytes, the length byte
// n and the marker; a complete frame is n + 5 bytes ending in EndByte.
constexpr std::size_t HeaderLength = 5;

// Pauses before each receive, in ms. An attempt has at most 13 handshake
// cycles; a repeat code in the 13th still sends the handshake, then the
// attempt ends (14 handshakes in all).
constexpr int MaxHandshakeCycles = 13;
constexpr int HandshakeWaitMs = 100;
constexpr int RequestWaitMs = 50;
constexpr int CheckWaitMs = 5;
constexpr int RetryWaitMs = 30;

}  // namespace

std::uint32_t TVersionQuery::SystemTick()
{
  const auto Now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Now).count());
}

void TVersionQuery::Run(const std::string& Host, std::uint16_t Port)
{
  UDPClient.SetHost(Host);
  UDPClient.SetPort(Port);
  UDPClient.Open();
  TBuffer Reply{};
  VersionMain = {0, 0, 0};
  VersionCop = 0;
  QueryWithRetry(VersionRequest, Reply);
  UDPClient.Close();
  LastReply = Reply;
}

void TVersionQuery::QueryWithRetry(const TRequest& Request, TBuffer& Reply)
{
  if (QueryOnce(Request, Reply))
    return;
  // Answers that came late for the first attempt are still queued on the
  // same socket and are read by the second.
  WaitMs(RetryWaitMs);
  QueryOnce(Request, Reply);
}

bool TVersionQuery::QueryOnce(const TRequest& Request, TBuffer& Reply)
{
  // A query started from the message pump during one of our waits closes
  // the client when it ends; this attempt then fails.
  if (!UDPClient.IsOpen())
    return false;
  const std::array<std::uint8_t, 1> Handshake{HandshakeByte};
  TBuffer Buffer{};
  std::size_t Length = 0;
  bool Skipped = false;

  UDPClient.Send(Handshake);
  // A handshake reply is judged by its last byte alone.
  for (int Cycle = 1;; ++Cycle) {
    WaitMs(HandshakeWaitMs);
    Length = UDPClient.Receive(Buffer, ReceiveTimeout);
    if (Length == 0)
      return false;
    const std::uint8_t Code = Buffer[Length - 1];
    if (Code == ProceedCode)
      break;
    if (Code == RepeatCode) {
      UDPClient.Send(Handshake);
      if (Cycle == MaxHandshakeCycles)
        return false;
      continue;
    }
    if (Code == SkipCode) {
      Skipped = true;
      break;
    }
    return false;
  }

  if (!Skipped) {
    UDPClient.Send(Request);
    WaitMs(RequestWaitMs);
    Length = UDPClient.Receive(Buffer, ReceiveTimeout);
    // The versions are read before any check, from whatever the buffer
    // holds; a refused reply may thus still set them.
    ParseVersionReply(Buffer);
    if (Length == 0 || Buffer[0] != AcknowledgeByte)
      return false;
  }

  WaitMs(CheckWaitMs);
  if (Length < HeaderLength || Buffer[1] != Request[1] || Buffer[2] != Request[2] || Buffer[4] != MarkerByte)
    return false;
  // A reply whose length does not match its length byte still counts as an
  // answer; it is only not handed back.
  const std::size_t N = Buffer[3];
  if (N > 0 && Length == N + HeaderLength && Buffer[N + 4] == EndByte)
    std::copy_n(Buffer.begin(), Length, Reply.begin());
  return true;
}

void TVersionQuery::WaitMs(int Milliseconds)
{
  if (Milliseconds <= 0)
    return;
  const auto Limit = static_cast<std::uint32_t>(Milliseconds);
  const std::uint32_t Start = Tick();
  // Unsigned difference: correct across the wrap of the counter.
  for (std::uint32_t Elapsed = 0; Elapsed < Limit; Elapsed = static_cast<std::uint32_t>(Tick() - Start)) {
    const std::chrono::milliseconds Left(Limit - Elapsed);
    Pump(Left > RestMargin ? std::chrono::microseconds(Left - RestMargin) : WaitNap);
  }
}

void TVersionQuery::ParseVersionReply(const TBuffer& Buffer)
{
  // Length byte 2: co-processor version only; 5: also major, minor, build.
  switch (Buffer[3]) {
  case 2:
    VersionCop = Buffer[5];
    VersionMain = {0, 0, 0};
    break;
  case 5:
    VersionCop = Buffer[5];
    VersionMain = {Buffer[6], Buffer[7], Buffer[8]};
    break;
  default:
    VersionCop = 0;
    VersionMain = {0, 0, 0};
    break;
  }
}
