// The package checksum: a 32-bit CRC, polynomial 0x04C11DB7, register
// starting at 0, most significant bit first, no reflection, no final XOR.
// Appending the big-endian checksum of a string to it gives a string whose
// checksum is 0 (the zero-residue rule the package check relies on).
// Computed on the fastest path the processor has (UCrc32Path.h).
// The unit's and the routines' "CRC32" in capitals are the product's names (docs/naming.md).
#pragma once

#include <cstdint>

// Builds the tables and picks the path; further calls do nothing. The unit
// calls it itself while the program's modules are initialised, so that no
// program has to, and the first checksum costs no more than the others.
void InitCRC32Table();

// Checksum of the first Count bytes of Data. Only the low 32 bits of Count
// are used, taken as a signed number; 0 or less processes nothing and gives 0.
// The caller keeps Count within Data; the routine does not check it.
std::uint32_t CalcCRC32(const std::uint8_t* Data, std::int64_t Count);
