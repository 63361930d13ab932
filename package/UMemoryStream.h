// A growable in-memory byte stream. Its read position is one atomic signed
// 64-bit value, so that one thread may read the stream while another thread
// watches how far it has come; content and size are not synchronised and
// must not change while another thread reads.
#pragma once

#include "UStream.h"

#include <atomic>
#include <cstdint>
#include <vector>

class TMemoryStream final : public TStream {
public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  std::int64_t Size() const override;
  std::int64_t Position() const override;
  void SetPosition(std::int64_t NewPosition) override;
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  void Write(const void* Buffer, std::int64_t Count) override;

  // Size 0, position 0; the memory is given back.
  void Clear();
  // Cuts the stream to NewSize bytes (never grows it); a position past the new
  // end moves to the new end.
  void Truncate(std::int64_t NewSize);
  // Makes room for Bytes bytes in all, so that writes up to that size never
  // move the content. Raises std::bad_alloc when the memory is not there.
  void Reserve(std::int64_t Bytes);

  // The content, for reading it where it lies.
  const std::uint8_t* Data() const { return FData.data(); }

private:
  std::vector<std::uint8_t> FData;
  std::atomic<std::int64_t> FPosition{0};
};
