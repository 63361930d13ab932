// The bytes and the pauses of the version protocol over UDP, as both ends use
// them: the PC's query and the simulated device.
//
// PC to device: the handshake byte, then (on the proceed code) the request
// frame A5 C9 0F 01 01 A6. Device to PC: a handshake reply, judged by its
// last byte alone, then the reply frame A1 C9 0F n A6 <n - 1 bytes> A6, in
// which the co-processor version follows the marker and, with n = 5, the
// main firmware's major, minor and build come after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace VersionProtocol {

// The handshake datagram's one byte.
inline constexpr std::uint8_t HandshakeByte = 0x3A;

// The last byte of a handshake reply.
inline constexpr std::uint8_t ProceedCode = 0xA1;  // send the request
inline constexpr std::uint8_t RepeatCode = 0xA2;   // send the handshake again
inline constexpr std::uint8_t SkipCode = 0xA3;     // this reply is the answer; no request

// The one request frame: start byte, two command bytes, length byte n (the
// bytes from the payload up to the end byte), payload, end byte.
inline constexpr std::uint8_t RequestStartByte = 0xA5;
inline constexpr std::uint8_t CommandByte1 = 0xC9;
inline constexpr std::uint8_t CommandByte2 = 0x0F;
inline constexpr std::uint8_t RequestPayload = 0x01;
inline constexpr std::uint8_t FrameEndByte = 0xA6;
inline constexpr std::size_t RequestLength = 6;
inline constexpr std::array<std::uint8_t, RequestLength> RequestFrame{
    RequestStartByte, CommandByte1, CommandByte2, 0x01, RequestPayload, FrameEndByte};

// The reply frame: the acknowledge byte, the command bytes echoed, the
// length byte n, the marker, then n - 1 bytes of which the last is the end
// byte, at n + 4. A complete frame is n + 5 bytes long.
inline constexpr std::uint8_t AcknowledgeByte = 0xA1;
inline constexpr std::uint8_t MarkerByte = 0xA6;
inline constexpr std::uint8_t ReplyEndByte = FrameEndByte;
inline constexpr std::size_t ReplyHeaderLength = 5;

// Offsets in the reply frame.
inline constexpr std::size_t AcknowledgeOffset = 0;
inline constexpr std::size_t CommandOffset1 = 1;
inline constexpr std::size_t CommandOffset2 = 2;
inline constexpr std::size_t LengthOffset = 3;
inline constexpr std::size_t MarkerOffset = 4;
inline constexpr std::size_t CopVersionOffset = 5;
// Major, minor and build of the main firmware, one byte each (n = 5 only).
inline constexpr std::size_t MainVersionOffset = 6;

// The length byte of a reply with the co-processor version alone, and of one
// with the main firmware's version too.
inline constexpr std::uint8_t CopOnlyLength = 2;
inline constexpr std::uint8_t CopAndMainLength = 5;

// The PC's pauses, in ms: after each handshake and after the request, within
// which the device's answer must come; before the checks of a reply; before
// the second and last attempt. An attempt has at most 13 handshake cycles; a
// repeat code in the 13th still sends the handshake, then the attempt ends
// (14 handshakes in all).
inline constexpr int HandshakeWaitMs = 100;
inline constexpr int RequestWaitMs = 50;
inline constexpr int CheckWaitMs = 5;
inline constexpr int RetryWaitMs = 30;
inline constexpr int MaxHandshakeCycles = 13;

}  // namespace VersionProtocol
