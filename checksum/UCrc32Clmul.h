// The package checksum with the processor's carry-less multiplication: the
// data is folded into 128-bit remainders, which the tables then finish
// (UCrc32Fold.h). Identical results to the table code. Each routine is only
// callable when its Supported() says so; builds for other processors have
// stubs.
#pragma once

#include <cstddef>
#include <cstdint>

// PCLMULQDQ on 128-bit registers, 64 bytes per step.
bool Crc32ClmulSupported();
std::uint32_t Crc32UpdateClmul(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count);

// VPCLMULQDQ on 256-bit registers (with AVX2), 256 bytes per step.
bool Crc32Clmul256Supported();
std::uint32_t Crc32UpdateClmul256(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count);

// VPCLMULQDQ on 512-bit registers, 256 bytes per step.
bool Crc32Clmul512Supported();
std::uint32_t Crc32UpdateClmul512(std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count);

// Both give the register after feeding Count bytes of Data into the
// register Reg.
