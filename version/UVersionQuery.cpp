#include "version/UVersionQuery.h"

#include "version/UVersionReply.h"

#include <algorithm>

using namespace VersionProtocol;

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
  // Versions read from a frame that the checks then refused are not the
  // device's answer.
  if (!QueryWithRetry(RequestFrame, Reply))
    ClearVersions();
  UDPClient.Close();
  FLastReply = Reply;
}

bool TVersionQuery::QueryWithRetry(const TRequest& Request, TBuffer& Reply)
{
  if (QueryOnce(Request, Reply))
    return true;
  // Answers that came late for the first attempt are still queued on the
  // same socket and are read by the second.
  WaitMs(RetryWaitMs);
  return QueryOnce(Request, Reply);
}

bool TVersionQuery::QueryOnce(const TRequest& Request, TBuffer& Reply)
{
  // A query started from the message pump during one of our waits closes
  // the client when it ends; this attempt then fails.
  if (!UDPClient.IsOpen())
    return false;
  // The versions come from this attempt's reply or from none.
  ClearVersions();
  const std::array<std::uint8_t, 1> Handshake{HandshakeByte};
  TBuffer Buffer{};
  std::size_t Length = 0;
  bool Skipped = false;

  UDPClient.Send(Handshake);
  // A handshake reply is judged by its last byte alone.
  for (int Cycle = 1;; ++Cycle) {
    WaitMs(HandshakeWaitMs);
    Length = UDPClient.Receive(Buffer, FReceiveTimeout);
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
    Length = UDPClient.Receive(Buffer, FReceiveTimeout);
    // The versions are read before any check, from the fixed offsets of
    // whatever the buffer holds; a failed query drops them again.
    ParseVersionReply(Buffer);
    if (!IsAcknowledged(Buffer, Length))
      return false;
  }

  WaitMs(CheckWaitMs);
  if (!PassesHeaderChecks(Buffer, Length, Request))
    return false;
  if (IsCompleteFrame(Buffer, Length))
    std::copy_n(Buffer.begin(), Length, Reply.begin());
  return true;
}

void TVersionQuery::WaitMs(int Milliseconds)
{
  if (Milliseconds <= 0)
    return;
  const auto Limit = static_cast<std::uint32_t>(Milliseconds);
  const std::uint32_t Start = FTick();
  // Unsigned difference: correct across the wrap of the counter.
  for (std::uint32_t Elapsed = 0; Elapsed < Limit; Elapsed = static_cast<std::uint32_t>(FTick() - Start)) {
    const std::chrono::milliseconds Left(Limit - Elapsed);
    FPump(Left > RestMargin ? std::chrono::microseconds(Left - RestMargin) : WaitNap);
  }
}

void TVersionQuery::ClearVersions()
{
  VersionMain = {0, 0, 0};
  VersionCop = 0;
}

void TVersionQuery::ParseVersionReply(const TBuffer& Buffer)
{
  const TDeviceVersions Fields = ParseVersionFields(Buffer);
  VersionMain = Fields.Main;
  VersionCop = Fields.Cop;
}
