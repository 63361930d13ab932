// The device's reply to the version request, judged as the query judges it:
// the acknowledge byte, the header checks, the length rule, and the versions
// read at fixed offsets of the receive buffer. UVersionProtocol.h gives the
// frame's bytes and offsets.
#pragma once

#include "version/UDeviceVersions.h"
#include "version/UVersionProtocol.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The receive buffer of one attempt; every datagram is copied to its start.
inline constexpr std::size_t VersionReplyBufferSize = 1000;

using TVersionReplyBuffer = std::span<const std::uint8_t, VersionReplyBufferSize>;

// The versions at their fixed offsets, whatever length was received: length
// byte 2 gives the co-processor version alone, 5 also the main firmware's;
// any other gives none.
TDeviceVersions ParseVersionFields(TVersionReplyBuffer Buffer);

// The first byte of Length received bytes is the acknowledge byte.
bool IsAcknowledged(TVersionReplyBuffer Buffer, std::size_t Length);

// At least a header received, the command bytes of Request echoed, and the
// marker in its place.
bool PassesHeaderChecks(TVersionReplyBuffer Buffer, std::size_t Length,
                        std::span<const std::uint8_t, VersionProtocol::RequestLength> Request);

// The length rule: a length byte n above 0, n + 5 bytes received, and the end
// byte at n + 4. A reply that passes the header checks but not this rule is
// still an answer; it is only not handed back whole.
bool IsCompleteFrame(TVersionReplyBuffer Buffer, std::size_t Length);
