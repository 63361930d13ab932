// Overwrites memory that held key material or plaintext with stores the
// compiler may not drop, even when the memory is never read again.
#pragma once

#include <cstddef>
#include <cstdint>

void SecureFill(void* Data, std::size_t Size, std::uint8_t Value);
inline void SecureWipe(void* Data, std::size_t Size) { SecureFill(Data, Size, 0); }

// Wipes an object's bytes when it goes out of scope, on every path.
class TWipeOnExit {
public:
  TWipeOnExit(void* Data, std::size_t Size) : FData(Data), FSize(Size) {}
  TWipeOnExit(const TWipeOnExit&) = delete;
  TWipeOnExit& operator=(const TWipeOnExit&) = delete;
  ~TWipeOnExit() { SecureWipe(FData, FSize); }

private:
  void* FData = nullptr;
  std::size_t FSize = 0;
};
