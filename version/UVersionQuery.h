// The device's version query over UDP: handshake, request, reply and one
// retry, with waits that keep the user interface's messages flowing.
//
// A wait lasts until the millisecond tick counter has advanced by its
// length, as read between calls of the message pump. The pump may rest (wait
// for the next message) instead of returning at once, for at most the time
// it is given: until RestMargin before the wait's end, then in naps of WaitNap,
// because the counter steps at a moment the pump cannot see and toolkit
// timers can fire up to a millisecond late. A wait thus ends within a
// fraction of a millisecond of the step that completes it, as one that
// polled without rest, and leaves the processor idle meanwhile.
#pragma once

#include "version/UDeviceVersions.h"
#include "version/UUdpClient.h"
#include "version/UVersionProtocol.h"
#include "version/UVersionReply.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class TVersionQuery {
public:
  static constexpr std::size_t BufferSize = VersionReplyBufferSize;
  using TBuffer = std::array<std::uint8_t, BufferSize>;
  using TRequest = std::array<std::uint8_t, VersionProtocol::RequestLength>;
  // The system's millisecond tick counter; 32 bits, wrapping.
  using TTickSource = std::function<std::uint32_t()>;
  // Processes the user interface's pending messages; when there are none,
  // may rest until one comes or the given time has passed.
  using TMessagePump = std::function<void(std::chrono::microseconds MaxRest)>;

  // The pump may rest until RestMargin before a wait's end, then WaitNap
  // at a time.
  static constexpr std::chrono::milliseconds RestMargin{2};
  static constexpr std::chrono::microseconds WaitNap{100};
  // How long each receive waits for a datagram unless told otherwise.
  static constexpr std::chrono::milliseconds DefaultReceiveTimeout{10};

  TVersionQuery() = default;
  TVersionQuery(const TVersionQuery&) = delete;
  TVersionQuery& operator=(const TVersionQuery&) = delete;

  // Opens the client to Host:Port, sets the versions to 0, runs the
  // exchange with its one retry and closes the client. Protocol failures
  // raise nothing and leave every version at 0: the versions are those of
  // the attempt that passed the checks, or none. Errors of the UDP client propagate
  // (std::system_error, or EDeviceAddressError for a text that is a number
  // and no address): the client is then left as it is (the next open
  // closes it), and the versions keep their previous values when the open
  // failed. May be called again from inside the message pump; the inner
  // query closes the client that the outer one is using.
  void Run(const std::string& Host, std::uint16_t Port);

  // As the latest reply set them; all 0 until one did.
  TDeviceVersions Versions() const { return {VersionMain, VersionCop}; }
  // The reply buffer of the latest query that ended without error: the
  // reply when it passed every check including its length, else zeros.
  // Nothing in the program reads it; it is there for tests and tools.
  const TBuffer& Reply() const { return FLastReply; }

  void SetTickSource(TTickSource Source) { FTick = std::move(Source); }
  void SetMessagePump(TMessagePump MessagePump) { FPump = std::move(MessagePump); }
  // How long each receive waits for a datagram; DefaultReceiveTimeout in the program.
  void SetReceiveTimeout(std::chrono::nanoseconds Timeout) { FReceiveTimeout = Timeout; }

  // A monotonic millisecond clock truncated to 32 bits.
  static std::uint32_t SystemTick();

private:
  bool QueryOnce(const TRequest& Request, TBuffer& Reply);
  // The result of the last attempt made.
  bool QueryWithRetry(const TRequest& Request, TBuffer& Reply);
  void WaitMs(int Milliseconds);
  void ParseVersionReply(const TBuffer& Buffer);
  void ClearVersions();

  // UDPClient, VersionMain, VersionCop: the product's plain names (docs/naming.md).
  TUdpClient UDPClient;
  std::array<int, 3> VersionMain{0, 0, 0};
  int VersionCop = 0;
  TBuffer FLastReply{};
  TTickSource FTick = SystemTick;
  // Without a user interface there are no messages: the pump only rests.
  TMessagePump FPump = [](std::chrono::microseconds MaxRest) { std::this_thread::sleep_for(MaxRest); };
  std::chrono::nanoseconds FReceiveTimeout = DefaultReceiveTimeout;
};
