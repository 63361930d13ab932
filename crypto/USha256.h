// SHA-256 (FIPS 180-4), fed in pieces: a file is hashed as it is read,
// without a second copy of it in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TSha256 {
public:
  using TDigest = std::array<std::uint8_t, 32>;

  TSha256();

  // Adds Size bytes of the message; pieces of any size, in order.
  void Update(const void* Data, std::size_t Size);
  // Pads the message, and gives its digest; the object then starts a new message.
  TDigest Final();

  // The digest as 64 lowercase hexadecimal digits.
  static std::string Hex(const TDigest& Digest);

private:
  void Reset();
  void Compress(const std::uint8_t* Block);

  std::array<std::uint32_t, 8> FState{};
  std::array<std::uint8_t, 64> FBlock{};
  std::size_t FBlockLength = 0;  // bytes waiting in FBlock
  std::uint64_t FLength = 0;     // bytes of the message so far
};
