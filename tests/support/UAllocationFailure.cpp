/*
 * Serves every global new and delete from malloc and free, and makes requests fail once they reach
 * a threshold kept per thread. The throwing forms of new turn the null of Allocate or
 * AllocateAligned into std::bad_alloc, while the nothrow forms hand it on. Plain and aligned
 * blocks are laid out differently, so each form of delete must undo the matching form of new.
 */
#include "tests/support/UAllocationFailure.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// The largest size stands for no limit. Both variables are per thread, so they need no lock.
thread_local std::size_t FailFrom = std::numeric_limits<std::size_t>::max();
thread_local int FailedCount = 0;

void* Allocate(std::size_t Size) noexcept
{
  if (Size >= FailFrom) {
    ++FailedCount;
    return nullptr;
  }
  // malloc(0) may return null, which the callers would take for a failure, so an empty request
  // gets one byte.
  return std::malloc(Size == 0 ? 1 : Size);
}

void* AllocateAligned(std::size_t Size, std::align_val_t Alignment) noexcept
{
  if (Size >= FailFrom) {
    ++FailedCount;
    return nullptr;
  }
  // Over-allocated by malloc, with malloc's own address kept in front of
  // the aligned block: the same on every system (std::aligned_alloc is not
  // everywhere, and Windows frees aligned blocks with a function of its own).
  const auto Align = std::max(static_cast<std::size_t>(Alignment), sizeof(void*));
  void* Raw = std::malloc(Size + Align + sizeof(void*));
  if (Raw == nullptr)
    return nullptr;
  // Leaves room for one pointer, then rounds up to the alignment: with Raw at 4096, Align 64 and
  // 8-byte pointers, 4167 / 64 * 64 gives 4160, and Raw is stored at 4152.
  const auto At = (reinterpret_cast<std::uintptr_t>(Raw) + sizeof(void*) + Align - 1) / Align * Align;
  reinterpret_cast<void**>(At)[-1] = Raw;
  return reinterpret_cast<void*>(At);
}

void FreeAligned(void* Block) noexcept
{
  // Deleting null is allowed, and null has no stored address in front of it to read.
  if (Block != nullptr)
    std::free(static_cast<void**>(Block)[-1]);
}

void* AllocateOrThrow(std::size_t Size)
{
  if (void* Block = Allocate(Size))
    return Block;
  throw std::bad_alloc();
}

void* AllocateAlignedOrThrow(std::size_t Size, std::align_val_t Alignment)
{
  if (void* Block = AllocateAligned(Size, Alignment))
    return Block;
  throw std::bad_alloc();
}

}  // namespace

// Remembers the threshold in force, so that objects can nest if they go in reverse order, on the
// thread that made them. The inner one's size replaces the outer's, even when it is larger.
TFailLargeAllocations::TFailLargeAllocations(std::size_t MinSize)
    : FPreviousMinSize(FailFrom), FFailedBefore(FailedCount)
{
  FailFrom = MinSize;
}

TFailLargeAllocations::~TFailLargeAllocations() { FailFrom = FPreviousMinSize; }

// The thread's count is never reset, so an outer object also counts the failures during an inner
// one's life.
int TFailLargeAllocations::Failed() const { return FailedCount - FFailedBefore; }

// The whole family, so that no form of the runtime's own is linked beside it.
void* operator new(std::size_t Size) { return AllocateOrThrow(Size); }
void* operator new[](std::size_t Size) { return AllocateOrThrow(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new(std::size_t Size, std::align_val_t A) { return AllocateAlignedOrThrow(Size, A); }
void* operator new[](std::size_t Size, std::align_val_t A) { return AllocateAlignedOrThrow(Size, A); }
void* operator new(std::size_t Size, std::align_val_t A, const std::nothrow_t&) noexcept
{
  return AllocateAligned(Size, A);
}
void* operator new[](std::size_t Size, std::align_val_t A, const std::nothrow_t&) noexcept
{
  return AllocateAligned(Size, A);
}
void operator delete(void* Block) noexcept { std::free(Block); }
void operator delete[](void* Block) noexcept { std::free(Block); }
void operator delete(void* Block, const std::nothrow_t&) noexcept { std::free(Block); }
void operator delete[](void* Block, const std::nothrow_t&) noexcept { std::free(Block); }
void operator delete(void* Block, std::size_t) noexcept { std::free(Block); }
void operator delete[](void* Block, std::size_t) noexcept { std::free(Block); }
// An aligned block's address is not the one malloc gave, so it must not reach std::free directly.
void operator delete(void* Block, std::align_val_t) noexcept { FreeAligned(Block); }
void operator delete[](void* Block, std::align_val_t) noexcept { FreeAligned(Block); }
void operator delete(void* Block, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(Block); }
void operator delete[](void* Block, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(Block); }
void operator delete(void* Block, std::size_t, std::align_val_t) noexcept { FreeAligned(Block); }
void operator delete[](void* Block, std::size_t, std::align_val_t) noexcept { FreeAligned(Block); }
