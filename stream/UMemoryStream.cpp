/*
 * Keeps the whole content in one vector beside a separate atomic position, which may lie past the
 * end. Copying is built on in-place access: Read copies what ReadInPlace hands out, and Write
 * fills a TWriteInPlace and commits it. TWriteInPlace grows the vector first and settles size and
 * position only in Commit, or puts the old size back when it is destroyed uncommitted. A
 * reallocation of the vector invalidates spans and pointers handed out before.
 */
#include "stream/UMemoryStream.h"

#include "stream/UMemoryAdvice.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

std::int64_t TMemoryStream::Size() const { return static_cast<std::int64_t>(FData.size()); }

std::int64_t TMemoryStream::Position() const { return FPosition.load(std::memory_order_relaxed); }

// Only negative values are clamped, to 0. A position past the end stays: reads give nothing there,
// and a write fills the gap with zeros.
void TMemoryStream::SetPosition(std::int64_t NewPosition)
{
  FPosition.store(std::max<std::int64_t>(NewPosition, 0), std::memory_order_relaxed);
}

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count)
{
  // The dereference holds because this class's ReadInPlace returns a span in every case, an empty
  // one at the end.
  const std::span<const std::uint8_t> Bytes = *ReadInPlace(Count);
  if (!Bytes.empty())
    std::memcpy(Buffer, Bytes.data(), Bytes.size());
  return static_cast<std::int64_t>(Bytes.size());
}

std::optional<std::span<const std::uint8_t>> TMemoryStream::ReadInPlace(std::int64_t Count)
{
  const std::int64_t Pos = Position();
  const std::int64_t Available = Size() - Pos;
  if (Count <= 0 || Available <= 0)
    return std::span<const std::uint8_t>();
  const std::int64_t N = std::min(Count, Available);
  // The position moves before the bytes are handed on: a watcher on another
  // thread sees a chunk as taken as soon as it has been read.
  FPosition.store(Pos + N, std::memory_order_relaxed);
  return std::span<const std::uint8_t>(FData.data() + Pos, static_cast<std::size_t>(N));
}

void TMemoryStream::Write(const void* Buffer, std::int64_t Count)
{
  if (Count <= 0)
    return;
  TWriteInPlace Place(*this, Count);
  std::memcpy(Place.Data(), Buffer, static_cast<std::size_t>(Count));
  Place.Commit(Count);
}

void TMemoryStream::Clear()
{
  // clear() would keep the capacity; the temporary takes the old buffer and frees it.
  decltype(FData)().swap(FData);
  FPosition.store(0, std::memory_order_relaxed);
}

void TMemoryStream::Truncate(std::int64_t NewSize)
{
  if (NewSize < 0)
    throw std::invalid_argument("Stream size cannot be negative");
  if (NewSize < Size())
    FData.resize(static_cast<std::size_t>(NewSize));
  if (Position() > Size())
    FPosition.store(Size(), std::memory_order_relaxed);
}

void TMemoryStream::Reserve(std::int64_t Bytes)
{
  if (Bytes <= static_cast<std::int64_t>(FData.capacity()))
    return;
  FData.reserve(static_cast<std::size_t>(Bytes));
  AdviseFillingSoon(FData.data() + FData.size(), FData.capacity() - FData.size());
}

TMemoryStream::TWriteInPlace::TWriteInPlace(TMemoryStream& Stream, std::int64_t Count)
    : FStream(Stream), FPosition(Stream.Position()), FSizeBefore(Stream.Size())
{
  if (FPosition + Count > FSizeBefore)
    FStream.FData.resize(static_cast<std::size_t>(FPosition + Count));
}

TMemoryStream::TWriteInPlace::~TWriteInPlace()
{
  if (!FCommitted)
    FStream.FData.resize(static_cast<std::size_t>(FSizeBefore));
}

// With size 10, position 8 and Count 6 the vector has grown to 14; Commit(3) cuts it to 11 and
// moves the position to 11.
void TMemoryStream::TWriteInPlace::Commit(std::int64_t Written)
{
  if (Written <= 0)
    return;
  // A write past the end leaves zeros between the old end and the position.
  if (FPosition > FSizeBefore)
    std::memset(FStream.FData.data() + FSizeBefore, 0, static_cast<std::size_t>(FPosition - FSizeBefore));
  FStream.FData.resize(static_cast<std::size_t>(std::max(FSizeBefore, FPosition + Written)));
  FStream.FPosition.store(FPosition + Written, std::memory_order_relaxed);
  FCommitted = true;
}
