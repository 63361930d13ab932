/*
 * Produces the expected ciphertext or plaintext of a package of any length. Both directions send
 * the whole 16-byte blocks through SystemAesCbc and XOR the remaining 0 to 15 bytes with an
 * encrypted chain block, so the output is as long as the input.
 */
#include "tests/package/UCipherOracle.h"

#include <random>

namespace {

// Last piece: XOR with the first bytes of the encryption of Chain.
void XorTail(const std::uint8_t* Key, const std::uint8_t* Chain, const std::uint8_t* In, std::uint8_t* Out,
             std::size_t Count)
{
  std::uint8_t Pad[16];
  SystemAesEncryptBlock(Key, Chain, Pad);
  for (std::size_t k = 0; k < Count; ++k)
    Out[k] = In[k] ^ Pad[k];
}

}  // namespace

TBytes OracleEncryptPackage(const TBytes& Plain, const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16])
{
  TBytes Out(Plain.size());
  // Rounds down to whole blocks: 21 bytes give 16, leaving a tail of 5.
  const std::size_t Whole = Plain.size() / 16 * 16;
  SystemAesCbc(true, Key, IV, Plain.data(), Out.data(), Whole);
  // Reads ciphertext from Out, so the CBC pass must come first.
  const std::uint8_t* Chain = Whole ? Out.data() + Whole - 16 : IV;
  XorTail(Key, Chain, Plain.data() + Whole, Out.data() + Whole, Plain.size() - Whole);
  return Out;
}

TBytes OracleDecryptPackage(const TBytes& Cipher, const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16])
{
  TBytes Out(Cipher.size());
  const std::size_t Whole = Cipher.size() / 16 * 16;
  SystemAesCbc(false, Key, IV, Cipher.data(), Out.data(), Whole);
  // Here the ciphertext is the input, which yields the same pad as in encryption.
  const std::uint8_t* Chain = Whole ? Cipher.data() + Whole - 16 : IV;
  XorTail(Key, Chain, Cipher.data() + Whole, Out.data() + Whole, Cipher.size() - Whole);
  return Out;
}

TBytes PseudoRandomBytes(std::size_t Count, std::uint32_t Seed)
{
  std::mt19937 Generator(Seed);
  TBytes Bytes(Count);
  for (auto& B : Bytes)
    B = static_cast<std::uint8_t>(Generator() >> 24);
  return Bytes;
}
