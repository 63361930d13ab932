// OpenSSL's AES-256-CBC decryption, the yardstick of the package
// benchmarks: one EVP_DecryptUpdate over the whole input, padding off.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// Decrypts Ciphertext, a whole number of blocks, into Plain (resized to fit).
void OpenSslDecrypt(const std::uint8_t* Key, const std::uint8_t* IV, const std::vector<std::uint8_t>& Ciphertext,
                    std::vector<std::uint8_t>& Plain);

// The benchmark of that decryption, into an output buffer touched once
// beforehand; bytes per second.
void BM_OpenSslDecrypt(benchmark::State& State, const std::uint8_t* Key, const std::uint8_t* IV,
                       const std::vector<std::uint8_t>* Ciphertext);
