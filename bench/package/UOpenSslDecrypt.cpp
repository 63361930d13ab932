/*
 * Decrypts with a fresh EVP context on each call, and times whole calls, context setup included.
 */
#include "bench/package/UOpenSslDecrypt.h"

#include <openssl/evp.h>

void OpenSslDecrypt(const std::uint8_t* Key, const std::uint8_t* IV, const std::vector<std::uint8_t>& Ciphertext,
                    std::vector<std::uint8_t>& Plain)
{
  Plain.resize(Ciphertext.size());
  EVP_CIPHER_CTX* Ctx = EVP_CIPHER_CTX_new();
  int Len = 0;
  EVP_DecryptInit_ex(Ctx, EVP_aes_256_cbc(), nullptr, Key, IV);
  // With padding on, EVP would hold back the last block for a final call; with it off, the single
  // update writes every whole block.
  EVP_CIPHER_CTX_set_padding(Ctx, 0);
  EVP_DecryptUpdate(Ctx, Plain.data(), &Len, Ciphertext.data(), static_cast<int>(Ciphertext.size()));
  EVP_CIPHER_CTX_free(Ctx);
}

void BM_OpenSslDecrypt(benchmark::State& State, const std::uint8_t* Key, const std::uint8_t* IV,
                       const std::vector<std::uint8_t>* Ciphertext)
{
  // Already the ciphertext's size, so the resize in each timed call has nothing to allocate or
  // fill.
  std::vector<std::uint8_t> Plain(Ciphertext->size());
  for (auto _ : State) {
    OpenSslDecrypt(Key, IV, *Ciphertext, Plain);
    benchmark::DoNotOptimize(Plain.data());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Ciphertext->size()));
}
