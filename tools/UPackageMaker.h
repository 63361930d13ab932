// Making firmware packages: the plain layout (payload, big-endian checksum,
// footer tag, trailer) and its encipherment, AES-256 CBC from the IV with
// the tail rule. The package tools and the tests' fixtures use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TPackageContent {
  std::vector<std::uint8_t> Payload;
  std::uint8_t Kind = 0;     // 0 main, 1 co-processor
  std::uint8_t Variant = 0;  // 0 Zarno line, 1 KRZ line
  std::string VersionText;   // at most 30 bytes, taken as they are
  std::string FooterTag;     // 4 bytes; empty: the tag of Kind
};

// payload | checksum of the payload, big-endian | footer tag: what the
// updater keeps of a package and sends to the device. Raises
// std::invalid_argument for a footer tag not of 4 bytes, or an empty footer
// tag with a kind that has none.
std::vector<std::uint8_t> MakePackageBody(const TPackageContent& Content);

// The body followed by the trailer: version text padded with zero bytes to
// 30 | kind | variant. Raises std::invalid_argument
// for a version text over 30 bytes, a footer tag not of 4 bytes, or an empty
// footer tag with a kind that has none.
std::vector<std::uint8_t> MakePlainPackage(const TPackageContent& Content);

// Body followed by the 32-byte trailer, for bodies of any form.
std::vector<std::uint8_t> AppendTrailer(std::vector<std::uint8_t> Body, const std::string& VersionText,
                                        std::uint8_t Kind, std::uint8_t Variant);

// Enciphers Size bytes in place: the whole blocks by CBC from IV, a last
// piece of r = Size mod 16 bytes XORed with the first r bytes of the AES
// encryption of the last ciphertext block (of IV when there is none).
void EncryptPackage(std::uint8_t* Data, std::size_t Size, const std::uint8_t (&Key)[32],
                    const std::uint8_t (&IV)[16]);

// MakePlainPackage, then EncryptPackage.
std::vector<std::uint8_t> MakePackage(const TPackageContent& Content, const std::uint8_t (&Key)[32],
                                      const std::uint8_t (&IV)[16]);
