#include "version/UVersionReply.h"

namespace {

constexpr std::uint8_t AcknowledgeByte = 0xA1;
constexpr std::uint8_t MarkerByte = 0xA6;
constexpr std::uint8_t EndByte = 0xA6;

}  // namespace

TVersionFields ParseVersionFields(TVersionReplyBuffer Buffer)
{
  switch (Buffer[3]) {
  case 2:
    return {{0, 0, 0}, Buffer[5]};
  case 5:
    return {{Buffer[6], Buffer[7], Buffer[8]}, Buffer[5]};
  default:
    return {};
  }
}

bool IsAcknowledged(TVersionReplyBuffer Buffer, std::size_t Length)
{
  return Length > 0 && Buffer[0] == AcknowledgeByte;
}

bool PassesHeaderChecks(TVersionReplyBuffer Buffer, std::size_t Length, std::span<const std::uint8_t, 6> Request)
{
  return Length >= VersionReplyHeaderLength && Buffer[1] == Request[1] && Buffer[2] == Request[2] &&
         Buffer[4] == MarkerByte;
}

bool IsCompleteFrame(TVersionReplyBuffer Buffer, std::size_t Length)
{
  const std::size_t N = Buffer[3];
  return N > 0 && Length == N + VersionReplyHeaderLength && Buffer[N + 4] == EndByte;
}
