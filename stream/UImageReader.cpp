/*
 * Copies pieces of an image in memory to the caller and advances an atomic position that is never
 * set below 0.
 */
#include "stream/UImageReader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

void TImageReader::SetPosition(std::int64_t NewPosition)
{
  FPosition.store(std::max<std::int64_t>(NewPosition, 0), std::memory_order_relaxed);
}

std::int64_t TImageReader::Read(void* Buffer, std::int64_t Count)
{
  const std::int64_t Pos = Position();
  // Negative when the position was set past the end: size 100 and position 120 give -20, and Read
  // returns 0.
  const std::int64_t Available = Size() - Pos;
  if (Count <= 0 || Available <= 0)
    return 0;
  const std::int64_t N = std::min(Count, Available);
  FPosition.store(Pos + N, std::memory_order_relaxed);
  std::memcpy(Buffer, FImage.data() + Pos, static_cast<std::size_t>(N));
  return N;
}

void TImageReader::Write(const void*, std::int64_t)
{
  throw std::logic_error("The firmware image is shared by every upload and cannot be written");
}
