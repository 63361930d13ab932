#include "crypto/USecureWipe.h"

#include <cstring>

void SecureFill(void* Data, std::size_t Size, std::uint8_t Value)
{
  if (Size == 0)
    return;
  std::memset(Data, Value, Size);
#if defined(__GNUC__) || defined(__clang__)
  // The empty statement claims to read the memory behind Data, so the
  // memset above stays even when the object dies right after.
  __asm__ __volatile__("" : : "r"(Data) : "memory");
#else
  volatile std::uint8_t* P = static_cast<volatile std::uint8_t*>(Data);
  for (std::size_t i = 0; i < Size; ++i)
    P[i] = Value;
#endif
}
