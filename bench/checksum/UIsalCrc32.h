// ISA-L's CRC over the package checksum's polynomial, the yardstick of the
// checksum benchmark (never part of the program). Its crc32_ieee takes and
// gives the register inverted; this gives ours as it stands.
#pragma once

#include <cstddef>
#include <cstdint>

// The register after feeding Count bytes of Data into the register Reg, as
// Crc32Update gives it.
std::uint32_t IsalCrc32Update(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count);
