// Memory that runs out on purpose: while a TFailLargeAllocations lives, every
// operator new of at least MinSize bytes on the thread that made it throws
// std::bad_alloc (the nothrow forms give null). Other threads and smaller
// allocations go on as usual. Linking this unit replaces the global operator
// new and delete of the test program with malloc and free.
#pragma once

#include <cstddef>

class TFailLargeAllocations {
public:
  explicit TFailLargeAllocations(std::size_t MinSize);
  ~TFailLargeAllocations();
  TFailLargeAllocations(const TFailLargeAllocations&) = delete;
  TFailLargeAllocations& operator=(const TFailLargeAllocations&) = delete;

  // How many allocations have failed on this thread since this object was made.
  int Failed() const;

private:
  std::size_t FPreviousMinSize;
  int FFailedBefore;
};
