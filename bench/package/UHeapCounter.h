// Counts the bytes the process holds from operator new, and the peak since
// the last reset, for the memory figures of the benchmarks. Replaces the
// global operator new and delete of the executable that links it.
#pragma once

#include <cstdint>

std::int64_t HeapBytesInUse();
std::int64_t HeapPeakBytes();
// Starts a new peak at the bytes in use now.
void ResetHeapPeak();
