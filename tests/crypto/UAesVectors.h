// The published AES-256 vectors that the AES tests and the package cipher's
// tests both check against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AesVectors {

using TBytes = std::vector<std::uint8_t>;

inline TBytes Hex(const std::string& Text)
{
  TBytes Out;
  for (std::size_t i = 0; i + 1 < Text.size(); i += 2)
    Out.push_back(static_cast<std::uint8_t>(std::stoul(Text.substr(i, 2), nullptr, 16)));
  return Out;
}

// FIPS 197 Appendix C.3, one block.
inline const TBytes FipsKey = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
inline const TBytes FipsPlain = Hex("00112233445566778899aabbccddeeff");
inline const TBytes FipsCipher = Hex("8ea2b7ca516745bfeafc49904b496089");

// NIST SP 800-38A Appendix F.2.5 and F.2.6, CBC-AES256; the key is the one
// of the FIPS 197 Appendix A.3 key expansion example.
inline const TBytes SpKey = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
inline const TBytes SpIV = Hex("000102030405060708090a0b0c0d0e0f");
inline const TBytes SpCipher = Hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6" "9cfc4e967edb808d679f777bc6702c7d"
                                   "39f23369a9d9bacfa530e26304231461" "b2eb05e2c39be9fcda6c19078c6a9d1b");
inline const TBytes SpPlain = Hex("6bc1bee22e409f96e93d7e117393172a" "ae2d8a571e03ac9c9eb76fac45af8e51"
                                  "30c81c46a35ce411e5fbc1191a0a52ef" "f69f2445df4f9b17ad2b417be66c3710");

// The last round key of the Appendix A.3 expansion of SpKey: w[56] to w[59].
inline const TBytes SpLastRoundKey = Hex("fe4890d1e6188d0b046df344706c631e");

}  // namespace AesVectors
