// A growable in-memory byte stream. Its read position is one atomic signed
// 64-bit value, so that one thread may read the stream while another thread
// watches how far it has come; content and size are not synchronised and
// must not change while another thread reads.
#pragma once

#include "stream/UStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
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
  std::optional<std::span<const std::uint8_t>> ReadInPlace(std::int64_t Count) override;
  void Write(const void* Buffer, std::int64_t Count) override;

  // Size 0, position 0; the memory is given back.
  void Clear();
  // Cuts the stream to NewSize bytes (never grows it); a position past the new
  // end moves to the new end.
  void Truncate(std::int64_t NewSize);
  // Makes room for Bytes bytes in all, so that writes up to that size never
  // move the content, and readies the room for being written. Raises
  // std::bad_alloc when the memory is not there.
  void Reserve(std::int64_t Bytes);

  class TWriteInPlace;

  // The content, for reading it where it lies.
  const std::uint8_t* Data() const { return FData.data(); }

private:
  // Leaves the bytes it adds to the vector as they are instead of zeroing
  // them: every byte the stream grows by is written before it is read.
  template <typename T>
  struct TUninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = TUninitialisedAllocator<U>;
    };
    template <typename U>
    void construct(U* Place) noexcept
    {
      ::new (static_cast<void*>(Place)) U;
    }
  };

  std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>> FData;
  std::atomic<std::int64_t> FPosition{0};
};

// A write in place, for bytes that are made where they are to lie instead
// of being copied in: it makes the Count bytes at the stream's position
// part of the stream (the bytes it adds have no defined content yet) and
// hands them out; the caller fills them and commits how many it filled, at
// most Count. The stream is then exactly as after Write of those bytes.
// Without a commit, or with 0 committed, its size and position stay as they
// were (bytes of the old content that the caller overwrote stay
// overwritten). Nothing else may use the stream meanwhile.
class TMemoryStream::TWriteInPlace {
public:
  // Raises std::bad_alloc when the memory is not there.
  TWriteInPlace(TMemoryStream& Stream, std::int64_t Count);
  TWriteInPlace(const TWriteInPlace&) = delete;
  TWriteInPlace& operator=(const TWriteInPlace&) = delete;
  ~TWriteInPlace();

  std::uint8_t* Data() const { return FStream.FData.data() + FPosition; }
  void Commit(std::int64_t Written);

private:
  TMemoryStream& FStream;
  std::int64_t FPosition = 0;
  std::int64_t FSizeBefore = 0;
  bool FCommitted = false;
};
