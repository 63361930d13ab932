// The package encipherment computed with OpenSSL, independently of our AES
// and CBC code: whole blocks through EVP aes-256-cbc with padding off, the
// last piece XORed with the EVP aes-256-ecb encryption of the last
// ciphertext block (of the IV when there is no whole block).
#pragma once

#include <cstdint>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

TBytes OpenSslEncryptPackage(const TBytes& Plain, const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);
TBytes OpenSslDecryptPackage(const TBytes& Cipher, const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);

// Bytes from a fixed-seed generator, the same on every run.
TBytes PseudoRandomBytes(std::size_t Count, std::uint32_t Seed);
