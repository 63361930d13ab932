// Which code computes the package checksum: the reference table (one byte
// at a time), slicing-by-16, or carry-less multiplication on 128-bit,
// 256-bit or 512-bit registers. All give identical results; the fastest one the
// processor runs is the default.
#pragma once

#include <cstddef>
#include <cstdint>

enum class TCrc32Path { Table, Slicing, Clmul, Clmul256, Clmul512 };

inline constexpr TCrc32Path AllCrc32Paths[] = {TCrc32Path::Table, TCrc32Path::Slicing, TCrc32Path::Clmul,
                                               TCrc32Path::Clmul256, TCrc32Path::Clmul512};

// False for the carry-less paths on a processor (or build) without them.
bool Crc32PathSupported(TCrc32Path Path);

// The fastest supported path, decided once: on 512-bit registers where
// AVX-512 is there, else on 256-bit ones, else on 128-bit ones, else
// slicing-by-16.
TCrc32Path DefaultCrc32Path();

// The name of a path for test and benchmark output ("table", "slicing-by-16",
// "PCLMULQDQ", "VPCLMULQDQ-256", "VPCLMULQDQ-512").
const char* Crc32PathName(TCrc32Path Path);

// The register after feeding Count bytes of Data into the register Reg, on
// the given path, which must be supported.
std::uint32_t Crc32Update(TCrc32Path Path, std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count);
