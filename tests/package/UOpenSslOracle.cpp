/*
 * Computes package ciphertext and plaintext with OpenSSL as the only source of AES. RunEvp does
 * every AES pass: CBC over the whole blocks first, then one ECB block from which XorTail makes the
 * pad for the last 0 to 15 bytes. The output keeps the length of the input.
 */
#include "UOpenSslOracle.h"

#include <openssl/evp.h>

#include <memory>
#include <random>
#include <stdexcept>

namespace {

using TCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One pass of EVP over Count bytes (a multiple of 16), padding off.
void RunEvp(const EVP_CIPHER* Cipher, bool Encrypt, const std::uint8_t* Key, const std::uint8_t* IV,
            const std::uint8_t* In, std::uint8_t* Out, std::size_t Count)
{
  TCtx Ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int Len = 0, Final = 0;
  // Any failed step, or a total other than Count, ends in the one exception. With padding off the
  // final call adds no bytes, so Len alone should reach Count.
  if (!Ctx || EVP_CipherInit_ex(Ctx.get(), Cipher, nullptr, Key, IV, Encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(Ctx.get(), 0) != 1 ||
      (Count > 0 && EVP_CipherUpdate(Ctx.get(), Out, &Len, In, static_cast<int>(Count)) != 1) ||
      EVP_CipherFinal_ex(Ctx.get(), Out + Len, &Final) != 1 ||
      static_cast<std::size_t>(Len + Final) != Count)
    throw std::runtime_error("OpenSSL EVP failed");
}

// Last piece: XOR with the first bytes of AES-256-ECB-Encrypt(Chain).
void XorTail(const std::uint8_t* Key, const std::uint8_t* Chain, const std::uint8_t* In, std::uint8_t* Out,
             std::size_t Count)
{
  std::uint8_t Pad[16];
  // Encrypts in both directions, since XOR with the same pad undoes itself.
  RunEvp(EVP_aes_256_ecb(), true, Key, nullptr, Chain, Pad, 16);
  for (std::size_t k = 0; k < Count; ++k)
    Out[k] = In[k] ^ Pad[k];
}

}  // namespace

TBytes OpenSslEncryptPackage(const TBytes& Plain, const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16])
{
  TBytes Out(Plain.size());
  // 243 bytes give 240 in whole blocks and a tail of 3.
  const std::size_t Whole = Plain.size() / 16 * 16;
  RunEvp(EVP_aes_256_cbc(), true, Key, IV, Plain.data(), Out.data(), Whole);
  // The last ciphertext block exists once the CBC pass has filled Out; below 16 bytes the IV takes
  // its place.
  const std::uint8_t* Chain = Whole ? Out.data() + Whole - 16 : IV;
  XorTail(Key, Chain, Plain.data() + Whole, Out.data() + Whole, Plain.size() - Whole);
  return Out;
}

TBytes OpenSslDecryptPackage(const TBytes& Cipher, const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16])
{
  TBytes Out(Cipher.size());
  const std::size_t Whole = Cipher.size() / 16 * 16;
  RunEvp(EVP_aes_256_cbc(), false, Key, IV, Cipher.data(), Out.data(), Whole);
  // Taken from the input, as Out now holds plaintext.
  const std::uint8_t* Chain = Whole ? Cipher.data() + Whole - 16 : IV;
  XorTail(Key, Chain, Cipher.data() + Whole, Out.data() + Whole, Cipher.size() - Whole);
  return Out;
}

TBytes PseudoRandomBytes(std::size_t Count, std::uint32_t Seed)
{
  // The C++ standard fixes this generator's sequence, so a seed gives the same bytes with any
  // library; each byte is the top eight bits of a 32-bit draw.
  std::mt19937 Generator(Seed);
  TBytes Bytes(Count);
  for (auto& B : Bytes)
    B = static_cast<std::uint8_t>(Generator() >> 24);
  return Bytes;
}
