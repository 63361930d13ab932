// What one tick of the progress monitor shows, from the image's size and the
// read position the transfer has reached; free of the toolkit so that the
// rule is tested on its own.
#pragma once

#include <cstdint>

struct TProgressTick {
  int Percent = 0;    // the bar's value, 0 to 100
  bool Stop = false;  // the whole image has been taken: stop and say so
};

// Percent is Position * 100 div Size in signed 64-bit arithmetic, held to 0
// to 100; Stop is Position >= Size. An empty image (never uploaded) counts as
// wholly taken: 100 and stop, without dividing by zero.
TProgressTick ProgressTick(std::int64_t Size, std::int64_t Position);
