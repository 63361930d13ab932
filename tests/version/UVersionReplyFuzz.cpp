// libFuzzer target: a datagram from the device to the query's judgement of
// it. The first byte says how much of the rest is an earlier datagram, which
// stays behind the new one in the receive buffer as it does in the query;
// the rest is the reply. Each judgement is compared with a plain reading of
// the reply frame, and every read must stay within the buffer.
#include "version/UVersionReply.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::array<std::uint8_t, 6> Request{0xA5, 0xC9, 0x0F, 0x01, 0x01, 0xA6};

void Check(bool Holds, const char* What)
{
  if (!Holds) {
    std::fprintf(stderr, "version reply fuzz: %s\n", What);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  if (Size < 1)
    return 0;
  const std::size_t EarlierSize = std::min<std::size_t>(Data[0] * 4u, Size - 1);
  const std::uint8_t* Earlier = Data + 1;
  const std::uint8_t* Reply = Earlier + EarlierSize;
  const std::size_t Length = Size - 1 - EarlierSize;
  if (Length > VersionReplyBufferSize)
    return 0;  // the client refuses a datagram longer than its buffer

  // Heap-allocated at its exact size, so that a read past its end shows.
  auto* Memory = new std::uint8_t[VersionReplyBufferSize]();
  std::copy_n(Earlier, std::min(EarlierSize, VersionReplyBufferSize), Memory);
  std::copy_n(Reply, Length, Memory);
  const TVersionReplyBuffer Buffer(Memory, VersionReplyBufferSize);

  const TDeviceVersions Fields = ParseVersionFields(Buffer);
  const std::uint8_t N = Memory[3];
  TDeviceVersions Plain;
  if (N == 2 || N == 5)
    Plain.Cop = Memory[5];
  if (N == 5)
    Plain.Main = {Memory[6], Memory[7], Memory[8]};
  Check(Fields == Plain, "versions differ from the fixed offsets");

  Check(IsAcknowledged(Buffer, Length) == (Length > 0 && Reply[0] == 0xA1), "acknowledge byte");
  const bool Header = Length >= 5 && Reply[1] == 0xC9 && Reply[2] == 0x0F && Reply[4] == 0xA6;
  Check(PassesHeaderChecks(Buffer, Length, Request) == Header, "header checks");
  const bool Complete = Length >= 5 && Reply[3] > 0 && Length == Reply[3] + 5u && Reply[Length - 1] == 0xA6;
  Check(IsCompleteFrame(Buffer, Length) == Complete, "length rule");
  delete[] Memory;
  return 0;
}
