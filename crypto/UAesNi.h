// AES-256 with the processor's AES instructions (AES-NI), on the same key
// schedules as the portable code and with identical results. Only callable
// when AesNiSupported() says so; builds for other processors have stubs.
#pragma once

#include "crypto/UAes256.h"

#include <cstddef>
#include <cstdint>

// True when the processor executes the AES instructions and this build
// contains the code for them.
bool AesNiSupported();

void AesNiEncryptBlock(const TAesKeySchedule& Rk, const std::uint8_t* In, std::uint8_t* Out);
void AesNiDecryptBlock(const TAesKeySchedule& Drk, const std::uint8_t* In, std::uint8_t* Out);

// CBC decryption of Blocks whole blocks chained to CV, which then holds the
// last ciphertext block. In and Out are the same buffer or do not overlap.
void AesNiDecryptCBC(const TAesKeySchedule& Drk, std::uint8_t* CV, const std::uint8_t* In,
                     std::uint8_t* Out, std::size_t Blocks);
