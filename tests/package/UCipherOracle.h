// The package encipherment computed with the system's own AES, independently
// of our AES and CBC code: whole blocks through AES-256-CBC with padding off,
// the last piece XORed with the AES-256 encryption of the last ciphertext
// block (of the IV when there is no whole block). The AES comes from OpenSSL
// on Linux (UCipherOracleOpenSsl.cpp) and from Windows' own cryptography
// (UCipherOracleWin32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

TBytes OracleEncryptPackage(const TBytes& Plain, const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);
TBytes OracleDecryptPackage(const TBytes& Cipher, const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);

// Bytes from a fixed-seed generator, the same on every run.
TBytes PseudoRandomBytes(std::size_t Count, std::uint32_t Seed);

// The system's AES-256, for the oracle: CBC over Count bytes (a multiple of
// 16), and the encryption of one block.
void SystemAesCbc(bool Encrypt, const std::uint8_t* Key, const std::uint8_t* IV, const std::uint8_t* In,
                  std::uint8_t* Out, std::size_t Count);
void SystemAesEncryptBlock(const std::uint8_t* Key, const std::uint8_t* In, std::uint8_t* Out);
