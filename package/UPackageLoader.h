// Loading a firmware package: decrypts the package file into the firmware
// image BinFile, cuts off the 32-byte trailer and tests checksum, footer tag,
// type and that the body holds some firmware. Every refusal is a
// std::runtime_error whose message is the text for the status line; after a
// refusal BinFile is empty.
#pragma once

#include "package/UPackageType.h"
#include "stream/UMemoryStream.h"
#include "stream/UStream.h"

#include <cstdint>
#include <string>

// Package file layout, from the end: 30-byte version text, kind byte,
// variant byte (the trailer), before them the 4-byte footer tag, before that
// the checksum and the payload.
inline constexpr std::int64_t PackageTrailerSize = 32;
inline constexpr std::int64_t PackageVersionTextSize = 30;
inline constexpr std::int64_t PackageMinSize = PackageTrailerSize + 4;
// A body of checksum and footer tag alone, or less, holds no firmware byte.
inline constexpr std::int64_t PackageEmptyBodySize = 8;
// Sizes are 32-bit counts: a package is shorter than 2 GiB.
inline constexpr std::int64_t PackageSizeLimit = std::int64_t{1} << 31;

struct TPackageInfo {
  const TPackageType* Type = nullptr;  // its row of the type table; never nullptr once loaded
  std::string VersionText;             // raw bytes (ISO 8859-1) up to the first 0, at most 30
};

// Empties BinFile, decrypts the package file Path into it, cuts the trailer
// and runs the checks. On success BinFile holds exactly the package body,
// its position at the end. The file is closed before the checks run.
TPackageInfo LoadPackage(const std::string& Path, TMemoryStream& BinFile,
                         const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);

// The same from an open stream of Size bytes, read from position 0.
TPackageInfo LoadPackageFrom(TStream& In, std::int64_t Size, TMemoryStream& BinFile,
                             const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);

// The two halves of a load. DecryptPackage refuses sizes outside 36 bytes
// to 2 GiB, reserves Size bytes in BinFile (so the image never moves while
// it grows), decrypts all Size bytes into it and burns the cipher on every
// path. CheckPackage cuts the trailer off the decrypted package in BinFile
// and tests it. Neither empties BinFile on a refusal; the loads above do.
void DecryptPackage(TStream& In, std::int64_t Size, TMemoryStream& BinFile,
                    const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);
TPackageInfo CheckPackage(TMemoryStream& BinFile);
