#include "upload/UProgressMonitor.h"

#include <algorithm>

TProgressTick ProgressTick(std::int64_t Size, std::int64_t Position)
{
  if (Size <= 0)
    return {100, true};
  // Position never passes Size, so Position * 100 stays far inside 64 bits
  // for any image that fits in memory.
  const std::int64_t Clamped = std::clamp<std::int64_t>(Position, 0, Size);
  return {static_cast<int>(Clamped * 100 / Size), Position >= Size};
}
