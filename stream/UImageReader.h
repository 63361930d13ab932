// One device's read of the firmware image that every upload shares: the
// bytes are held once, by whoever loaded the package, and each reader has a
// read position of its own, one atomic 64-bit value that a progress display
// may read from another thread while the upload moves it.
#pragma once

#include "stream/UStream.h"

#include <atomic>
#include <cstdint>
#include <span>

class TImageReader final : public TStream {
public:
  // The bytes must stay as they are, and where they are, while the reader is used.
  explicit TImageReader(std::span<const std::uint8_t> Image) : FImage(Image) {}
  TImageReader(const TImageReader&) = delete;
  TImageReader& operator=(const TImageReader&) = delete;

  std::int64_t Size() const override { return static_cast<std::int64_t>(FImage.size()); }
  std::int64_t Position() const override { return FPosition.load(std::memory_order_relaxed); }
  void SetPosition(std::int64_t NewPosition) override;
  // Moves the position before it copies, as the window's image does: a
  // watcher sees a chunk as taken as soon as it has been read.
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  // The image is shared: always raises std::logic_error.
  void Write(const void* Buffer, std::int64_t Count) override;

private:
  std::span<const std::uint8_t> FImage;
  std::atomic<std::int64_t> FPosition{0};
};
