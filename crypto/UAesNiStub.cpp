// Processors without the x86 AES instructions, on 128-bit registers or
// 256-bit ones: the portable path is the only one, and these are never
// called.
#include "crypto/UAesNi.h"
#include "crypto/UAesVaes.h"

#include <cstdlib>

bool AesNiSupported() { return false; }

void AesNiEncryptBlock(const TAesKeySchedule&, const std::uint8_t*, std::uint8_t*) { std::abort(); }

void AesNiDecryptBlock(const TAesKeySchedule&, const std::uint8_t*, std::uint8_t*) { std::abort(); }

void AesNiDecryptCBC(const TAesKeySchedule&, std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                     std::size_t)
{
  std::abort();
}

bool AesVaesSupported() { return false; }

void AesVaesDecryptCBC(const TAesKeySchedule&, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t)
{
  std::abort();
}
