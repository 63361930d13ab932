// AES-256 CBC decryption with the AES instructions on 256-bit registers
// (VAES): two blocks an instruction, on the same key schedule as the
// portable code and with identical results. Only callable when
// AesVaesSupported() says so; builds for other processors have stubs.
#pragma once

#include "crypto/UAes256.h"

#include <cstddef>
#include <cstdint>

// True when the processor executes VAES on 256-bit registers, with AES-NI
// and AVX2, the operating system saves those registers, and this build
// contains the code for them.
bool AesVaesSupported();

// CBC decryption of Blocks whole blocks chained to CV, which then holds the
// last ciphertext block. In and Out are the same buffer or do not overlap.
void AesVaesDecryptCBC(const TAesKeySchedule& Drk, std::uint8_t* CV, const std::uint8_t* In,
                       std::uint8_t* Out, std::size_t Blocks);
