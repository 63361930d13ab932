// A byte stream with a current position: the common shape of the package
// file, the firmware image in memory, and whatever the upload reads from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

class TStream {
public:
  virtual ~TStream() = default;

  virtual std::int64_t Size() const = 0;
  virtual std::int64_t Position() const = 0;
  virtual void SetPosition(std::int64_t NewPosition) = 0;

  // Copies up to Count bytes from the position into Buffer and moves the
  // position past them. Returns the number delivered: 0 at or after the end.
  virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;

  // Reads like Read, but instead of copying the bytes hands out where they
  // lie in the stream's own memory; they stay there until the stream is
  // next used. A stream that keeps no bytes in memory reads nothing and
  // gives std::nullopt: use Read then.
  virtual std::optional<std::span<const std::uint8_t>> ReadInPlace(std::int64_t) { return std::nullopt; }

  // Writes Count bytes at the position and moves it past them. Raises an
  // error when the bytes cannot be written.
  virtual void Write(const void* Buffer, std::int64_t Count) = 0;
};
