// The oracle's AES from OpenSSL's EVP interface.
#include "tests/package/UCipherOracle.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {

using TCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One pass of EVP over Count bytes (a multiple of 16), padding off.
void RunEvp(const EVP_CIPHER* Cipher, bool Encrypt, const std::uint8_t* Key, const std::uint8_t* IV,
            const std::uint8_t* In, std::uint8_t* Out, std::size_t Count)
{
  // The deleter frees the context on the throwing path too.
  TCtx Ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int Len = 0, Final = 0;
  // The chain stops at the first failure, and padding is set after the init because it applies to
  // a context already set up. With Count 0 the update is skipped, Len stays 0 and the total still
  // matches.
  if (!Ctx || EVP_CipherInit_ex(Ctx.get(), Cipher, nullptr, Key, IV, Encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(Ctx.get(), 0) != 1 ||
      (Count > 0 && EVP_CipherUpdate(Ctx.get(), Out, &Len, In, static_cast<int>(Count)) != 1) ||
      EVP_CipherFinal_ex(Ctx.get(), Out + Len, &Final) != 1 ||
      static_cast<std::size_t>(Len + Final) != Count)
    throw std::runtime_error("OpenSSL EVP failed");
}

}  // namespace

void SystemAesCbc(bool Encrypt, const std::uint8_t* Key, const std::uint8_t* IV, const std::uint8_t* In,
                  std::uint8_t* Out, std::size_t Count)
{
  RunEvp(EVP_aes_256_cbc(), Encrypt, Key, IV, In, Out, Count);
}

void SystemAesEncryptBlock(const std::uint8_t* Key, const std::uint8_t* In, std::uint8_t* Out)
{
  // ECB takes no IV. The direction is fixed to encryption because the tail's pad is an encrypted
  // block whether the package is enciphered or deciphered.
  RunEvp(EVP_aes_256_ecb(), true, Key, nullptr, In, Out, 16);
}
