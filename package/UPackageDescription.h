// What a package file holds, read as the loader reads it, for a person who
// wants to know why a package loads or does not: its sizes, whether its
// checksum holds, what its trailer says and the loader's verdict. Nothing of
// a package whose checksum fails is read out: decrypted with another key, or
// no package at all, its trailer is noise.
#pragma once

#include "package/UPackageLayout.h"
#include "package/UPackageLoader.h"
#include "package/UPackageType.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// What the end of a decrypted package says, read where the checksum holds.
struct TPackageTrailerFacts {
  std::array<std::uint8_t, PackageFooterTagSize> FooterTag{};  // the body's last bytes, as they are
  std::uint8_t Kind = 0;
  std::uint8_t Variant = 0;
  const TPackageType* Type = nullptr;  // the row of Kind and Variant; nullptr: an invalid type
};

struct TPackageDescription {
  std::string FullName;       // of the file
  std::int64_t FileSize = 0;
  // Whether the checksum holds; nothing when the file was refused before it
  // was decrypted (its size).
  std::optional<bool> ChecksumHolds;
  // Read only where the checksum holds.
  std::optional<TPackageTrailerFacts> Trailer;
  // Set when the package loads; then Refusal is empty.
  std::optional<TPackageInfo> Loaded;
  std::int64_t BodySize = 0;  // what is sent to the device, once it loads
  // The loader's text when it does not load.
  std::string Refusal;

  bool Loads() const { return Loaded.has_value(); }
  // What the device gets of the body, less checksum and footer tag.
  std::int64_t PayloadSize() const { return BodySize - PackageEmptyBodySize; }
};

// Decrypts and checks the package file Path as the loader does. Raises the
// loader's std::runtime_error "Cannot open file ..." (with the system's
// reason) when the file cannot be opened; every other refusal is in the
// description.
TPackageDescription DescribePackage(const std::string& Path, const std::uint8_t (&Key)[32],
                                    const std::uint8_t (&IV)[16]);
