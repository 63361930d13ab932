// AES-256 block cipher (FIPS 197), portable table-driven code: the key
// expansion shared by every path, and one-block encryption and decryption.
#pragma once

#include <cstdint>

inline constexpr int AesRounds = 14;     // Nr for a 256-bit key
inline constexpr int AesKeyBytes = 32;   // 4 * Nk, Nk = 8
inline constexpr int AesBlockBytes = 16;

// Nr + 1 round keys of 16 bytes in the byte order of FIPS 197: round key r
// is the words w[4r] to w[4r+3], each word's most significant byte first.
struct alignas(16) TAesKeySchedule {
  std::uint8_t Bytes[AesRounds + 1][AesBlockBytes] = {};
};

// FIPS 197 5.2 key expansion of a 32-byte key into the encryption schedule.
// Every temporary holding key words is wiped before it returns.
void AesExpandKey(const std::uint8_t* Key, TAesKeySchedule& Rk);

// The schedule of the equivalent inverse cipher (FIPS 197 5.3.5): round keys
// 0 and Nr as in Rk, round keys 1 to Nr - 1 passed through InvMixColumns.
void AesInverseKeySchedule(const TAesKeySchedule& Rk, TAesKeySchedule& Drk);

// The forward cipher on one block with the schedule Rk. In and Out may be
// the same block.
void AesEncryptBlock(const TAesKeySchedule& Rk, const std::uint8_t* In, std::uint8_t* Out);

// The equivalent inverse cipher on one block with the schedule Drk. In and
// Out may be the same block.
void AesDecryptBlock(const TAesKeySchedule& Drk, const std::uint8_t* In, std::uint8_t* Out);
