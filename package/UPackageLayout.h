// The sizes of a package file, shared by its reader and its writer. A
// package, enciphered as a whole, is, from the start:
//   payload | checksum (big-endian) | footer tag | version text | kind | variant
// The first three are the body, what the updater keeps and sends to the
// device; the last three are the trailer. The version text is padded with
// zero bytes to its size.
#pragma once

#include <cstdint>

inline constexpr std::int64_t PackageChecksumSize = 4;
inline constexpr std::int64_t PackageFooterTagSize = 4;
inline constexpr std::int64_t PackageVersionTextSize = 30;
// Where the kind and variant bytes stand in the trailer.
inline constexpr std::int64_t PackageKindOffset = PackageVersionTextSize;
inline constexpr std::int64_t PackageVariantOffset = PackageKindOffset + 1;
inline constexpr std::int64_t PackageTrailerSize = PackageVariantOffset + 1;

// A body of checksum and footer tag alone, or less, holds no firmware byte.
inline constexpr std::int64_t PackageEmptyBodySize = PackageChecksumSize + PackageFooterTagSize;
// The shortest file the loader decrypts: a trailer and a footer tag.
inline constexpr std::int64_t PackageMinSize = PackageTrailerSize + PackageFooterTagSize;
// Sizes are 32-bit counts: a package is shorter than 2 GiB.
inline constexpr std::int64_t PackageSizeLimit = std::int64_t{1} << 31;

// The size of the package made of a payload of PayloadSize bytes.
constexpr std::uint64_t PackageSizeOf(std::uint64_t PayloadSize)
{
  return PayloadSize + PackageEmptyBodySize + PackageTrailerSize;
}
