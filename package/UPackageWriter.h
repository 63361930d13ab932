// Writing firmware packages: the plain layout (UPackageLayout.h) and its
// encipherment by the package cipher. The package maker, the sample packages
// and the tests' fixtures make their packages with it.
#pragma once

#include "package/UPackageLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TPackageContent {
  std::vector<std::uint8_t> Payload;
  std::uint8_t Kind = 0;     // 0 main, 1 co-processor
  std::uint8_t Variant = 0;  // 0 Zarno line, 1 KRZ line
  std::string VersionText;   // at most PackageVersionTextSize bytes, taken as they are
  std::string FooterTag;     // PackageFooterTagSize bytes; empty: the tag of Kind
};

// payload | checksum of the payload, big-endian | footer tag: what the
// updater keeps of a package and sends to the device. Raises
// std::invalid_argument for a footer tag of another size, or an empty
// footer tag with a kind that has none.
std::vector<std::uint8_t> MakePackageBody(const TPackageContent& Content);

// The body followed by the trailer: version text padded with zero bytes to
// PackageVersionTextSize | kind | variant. Raises std::invalid_argument for
// a version text longer than that, and as MakePackageBody.
std::vector<std::uint8_t> MakePlainPackage(const TPackageContent& Content);

// Body followed by the trailer, for bodies of any form.
std::vector<std::uint8_t> AppendTrailer(std::vector<std::uint8_t> Body, const std::string& VersionText,
                                        std::uint8_t Kind, std::uint8_t Variant);

// Enciphers Size bytes in place with the package cipher (TPackageCipher::
// EncryptCBC) from IV. Raises std::invalid_argument for PackageSizeLimit
// bytes or more.
void EncryptPackage(std::uint8_t* Data, std::size_t Size, const std::uint8_t (&Key)[32],
                    const std::uint8_t (&IV)[16]);

// MakePlainPackage, then EncryptPackage.
std::vector<std::uint8_t> MakePackage(const TPackageContent& Content, const std::uint8_t (&Key)[32],
                                      const std::uint8_t (&IV)[16]);
