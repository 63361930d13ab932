/*
 * Serves reads from a position kept in the object: pieces below the window's size come from the
 * window, larger ones go through ReadAt straight into the caller's buffer. Moving the position
 * touches neither the file nor the window.
 */
#include "stream/UFileStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

void TFileStream::SetPosition(std::int64_t NewPosition) { FPosition = std::max<std::int64_t>(NewPosition, 0); }

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count)
{
  if (Count >= ReadAheadSize) {
    const std::int64_t N = ReadAt(FPosition, Buffer, Count);
    FPosition += N;
    return N;
  }
  // Count is below ReadAheadSize here, so ReadInPlace cannot give nullopt.
  const std::span<const std::uint8_t> Bytes = *ReadInPlace(Count);
  if (!Bytes.empty())
    std::memcpy(Buffer, Bytes.data(), Bytes.size());
  return static_cast<std::int64_t>(Bytes.size());
}

std::optional<std::span<const std::uint8_t>> TFileStream::ReadInPlace(std::int64_t Count)
{
  if (Count > ReadAheadSize)
    return std::nullopt;
  if (Count <= 0)
    return std::span<const std::uint8_t>();
  // The whole piece must lie in the window: with 262144 bytes held from 0, 8 bytes at 262140 end
  // at 262148, so the window is refilled from 262140.
  const bool InWindow = FPosition >= FWindowStart && FPosition + Count <= FWindowStart + FWindowLength;
  if (!InWindow) {
    if (!FWindow)
      FWindow = std::make_unique_for_overwrite<std::uint8_t[]>(ReadAheadSize);
    FWindowLength = 0;  // stays empty if the read fails
    FWindowStart = FPosition;
    FWindowLength = ReadAt(FPosition, FWindow.get(), ReadAheadSize);
  }
  // Fewer than Count only at the end of the file.
  const std::int64_t N = std::clamp<std::int64_t>(FWindowStart + FWindowLength - FPosition, 0, Count);
  // Points into the window, so the next refill overwrites these bytes.
  const std::span<const std::uint8_t> Bytes(FWindow.get() + (FPosition - FWindowStart), static_cast<std::size_t>(N));
  FPosition += N;
  return Bytes;
}

void TFileStream::Write(const void*, std::int64_t)
{
  throw std::runtime_error("Cannot write file \"" + FFullName + "\". It is open for reading only.");
}
