// Linux: transparent huge pages for the range, then its pages made present
// in one call (MADV_POPULATE_WRITE, Linux 5.14 and later; older kernels
// refuse it, and the pages then come on first touch as usual).
#include "stream/UMemoryAdvice.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Below two huge pages there is little to gain.
constexpr std::size_t MinimumBytes = std::size_t{4} << 20;

}  // namespace

void AdviseFillingSoon(void* Data, std::size_t Bytes)
{
  if (Bytes < MinimumBytes)
    return;
  // madvise takes whole pages: the ones that lie entirely inside the range.
  const auto Page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto Start = (reinterpret_cast<std::uintptr_t>(Data) + Page - 1) & ~(Page - 1);
  const auto End = (reinterpret_cast<std::uintptr_t>(Data) + Bytes) & ~(Page - 1);
  if (End <= Start)
    return;
  void* const Range = reinterpret_cast<void*>(Start);
  ::madvise(Range, End - Start, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  ::madvise(Range, End - Start, MADV_POPULATE_WRITE);
#endif
}
