/*
 * Stateless reads and tests over one fixed-size receive buffer; the query calls them in turn and
 * drops the parsed versions when a later test fails.
 */
#include "version/UVersionReply.h"

using namespace VersionProtocol;

TDeviceVersions ParseVersionFields(TVersionReplyBuffer Buffer)
{
  const std::uint8_t Cop = Buffer[CopVersionOffset];
  switch (Buffer[LengthOffset]) {
  case CopOnlyLength:
    return {{0, 0, 0}, Cop};
  case CopAndMainLength:
    return {{Buffer[MainVersionOffset], Buffer[MainVersionOffset + 1], Buffer[MainVersionOffset + 2]}, Cop};
  default:
    return {};
  }
}

bool IsAcknowledged(TVersionReplyBuffer Buffer, std::size_t Length)
{
  return Length > 0 && Buffer[AcknowledgeOffset] == AcknowledgeByte;
}

bool PassesHeaderChecks(TVersionReplyBuffer Buffer, std::size_t Length,
                        std::span<const std::uint8_t, RequestLength> Request)
{
  // The acknowledge byte is not tested here; a handshake reply ending in the skip code arrives
  // without that test.
  return Length >= ReplyHeaderLength && Buffer[CommandOffset1] == Request[CommandOffset1] &&
         Buffer[CommandOffset2] == Request[CommandOffset2] && Buffer[MarkerOffset] == MarkerByte;
}

bool IsCompleteFrame(TVersionReplyBuffer Buffer, std::size_t Length)
{
  // At most 255, so the end byte's index stays within 259 of the 1000-byte buffer; n = 5 needs
  // Length 10 and the end byte at 9.
  const std::size_t N = Buffer[LengthOffset];
  // The end byte is the last of the n + 5.
  return N > 0 && Length == N + ReplyHeaderLength && Buffer[N + ReplyHeaderLength - 1] == ReplyEndByte;
}
