// Processors without the x86 carry-less multiplication: the table code is
// all there is, and these are never called.
#include "checksum/UCrc32Clmul.h"

#include <cstdlib>

bool Crc32ClmulSupported() { return false; }

std::uint32_t Crc32UpdateClmul(std::uint32_t, const std::uint8_t*, std::size_t) { std::abort(); }

bool Crc32Clmul256Supported() { return false; }

std::uint32_t Crc32UpdateClmul256(std::uint32_t, const std::uint8_t*, std::size_t) { std::abort(); }

bool Crc32Clmul512Supported() { return false; }

std::uint32_t Crc32UpdateClmul512(std::uint32_t, const std::uint8_t*, std::size_t) { std::abort(); }
