/*
 * A growable byte buffer with one position that reads and writes share and advance. The position
 * is atomic, so another thread can follow progress; the relaxed order publishes nothing about the
 * bytes, and FData itself has no lock here.
 */
#include "UMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

std::int64_t TMemoryStream::Size() const { return static_cast<std::int64_t>(FData.size()); }

std::int64_t TMemoryStream::Position() const { return FPosition.load(std::memory_order_relaxed); }

void TMemoryStream::SetPosition(std::int64_t NewPosition)
{
  // Negative positions become 0; one past the end is kept, where Read returns 0 and Write fills
  // the gap.
  FPosition.store(std::max<std::int64_t>(NewPosition, 0), std::memory_order_relaxed);
}

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count)
{
  const std::int64_t Pos = Position();
  const std::int64_t Available = Size() - Pos;
  if (Count <= 0 || Available <= 0)
    return 0;
  const std::int64_t N = std::min(Count, Available);
  // The position moves before the bytes are handed on: a watcher on another
  // thread sees a chunk as taken as soon as it has been read.
  FPosition.store(Pos + N, std::memory_order_relaxed);
  std::memcpy(Buffer, FData.data() + Pos, static_cast<std::size_t>(N));
  return N;
}

void TMemoryStream::Write(const void* Buffer, std::int64_t Count)
{
  if (Count <= 0)
    return;
  const std::int64_t Pos = Position();
  const std::int64_t End = Pos + Count;
  const auto* Bytes = static_cast<const std::uint8_t*>(Buffer);
  // With 4 bytes held and the position at 10, the resize makes bytes 4 to 9 zero before the new
  // ones follow.
  if (Pos >= Size()) {
    // Appending, the usual case: the bytes go in once, without zero-filling first.
    FData.resize(static_cast<std::size_t>(Pos));
    FData.insert(FData.end(), Bytes, Bytes + Count);
  } else {
    // An overwrite may run past the end, so the buffer grows before the copy.
    if (End > Size())
      FData.resize(static_cast<std::size_t>(End));
    std::memcpy(FData.data() + Pos, Bytes, static_cast<std::size_t>(Count));
  }
  FPosition.store(End, std::memory_order_relaxed);
}

void TMemoryStream::Clear()
{
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<std::uint8_t>().swap(FData);
  FPosition.store(0, std::memory_order_relaxed);
}

void TMemoryStream::Truncate(std::int64_t NewSize)
{
  if (NewSize < 0)
    throw std::invalid_argument("Stream size cannot be negative");
  // Only shrinks: a larger size changes nothing.
  if (NewSize < Size())
    FData.resize(static_cast<std::size_t>(NewSize));
  if (Position() > Size())
    FPosition.store(Size(), std::memory_order_relaxed);
}

void TMemoryStream::Reserve(std::int64_t Bytes)
{
  if (Bytes > 0)
    FData.reserve(static_cast<std::size_t>(Bytes));
}
