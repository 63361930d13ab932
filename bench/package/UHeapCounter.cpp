/*
 * Sends the replaced operators new and delete through malloc and free, adding each block's usable
 * size to one atomic total and taking it off on release, while a second atomic keeps the highest
 * total.
 */
#include "bench/package/UHeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

std::atomic<std::int64_t> InUse{0};
std::atomic<std::int64_t> Peak{0};

void* Allocate(std::size_t Size)
{
  // malloc(0) may return null, which the check below would take for exhaustion.
  void* P = std::malloc(Size ? Size : 1);
  if (P == nullptr)
    throw std::bad_alloc();
  const std::int64_t Now = InUse += static_cast<std::int64_t>(malloc_usable_size(P));
  std::int64_t Seen = Peak.load(std::memory_order_relaxed);
  // A failed exchange reloads Seen, so the loop ends once Peak is at least Now, whichever thread
  // stored it.
  while (Now > Seen && !Peak.compare_exchange_weak(Seen, Now))
  {
  }
  return P;
}

void Release(void* P)
{
  if (P == nullptr)
    return;
  // Must come before the free, while the block can still be asked its size.
  InUse -= static_cast<std::int64_t>(malloc_usable_size(P));
  std::free(P);
}

}  // namespace

std::int64_t HeapBytesInUse() { return InUse.load(); }
std::int64_t HeapPeakBytes() { return Peak.load(); }
void ResetHeapPeak() { Peak.store(InUse.load()); }

void* operator new(std::size_t Size) { return Allocate(Size); }
void* operator new[](std::size_t Size) { return Allocate(Size); }
void operator delete(void* P) noexcept { Release(P); }
void operator delete[](void* P) noexcept { Release(P); }
void operator delete(void* P, std::size_t) noexcept { Release(P); }
void operator delete[](void* P, std::size_t) noexcept { Release(P); }
