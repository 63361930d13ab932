// The package checksum computed from tables, on any processor: the
// reference, one table look-up per byte, and slicing-by-16, sixteen
// independent look-ups per 16 bytes. Both give identical results.
#pragma once

#include <cstddef>
#include <cstdint>

// Polynomial of the package checksum, most significant bit first.
inline constexpr std::uint32_t Crc32Polynomial = 0x04C11DB7u;

// Builds the tables; further calls do nothing. The routines below build
// them themselves if nobody has yet.
void BuildCrc32Tables();

// The register after feeding Count bytes of Data into the register Reg,
// one byte at a time: Reg = (Reg << 8) ^ Table[(Reg >> 24) ^ byte].
std::uint32_t Crc32UpdateByTable(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count);

// The same, 16 bytes per step.
std::uint32_t Crc32UpdateBySlicing(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count);
