// Loading a firmware package: decrypts the package file into the firmware
// image BinFile, cuts off the trailer (UPackageLayout.h) and tests checksum,
// footer tag, type and that the body holds some firmware. Every refusal is a
// std::runtime_error whose message is the text for the status line; after a
// refusal BinFile is empty.
#pragma once

#include "package/UPackageLayout.h"
#include "package/UPackageType.h"
#include "stream/UFileStream.h"
#include "stream/UMemoryStream.h"
#include "stream/UStream.h"

#include <cstdint>
#include <string>

struct TPackageInfo {
  const TPackageType* Type = nullptr;  // its row of the type table; never nullptr once loaded
  std::string VersionText;             // raw bytes (ISO 8859-1) up to the first 0, at most PackageVersionTextSize
};

// Empties BinFile, decrypts the package file Path into it, cuts the trailer
// and runs the checks. On success BinFile holds exactly the package body,
// its position at the end. The file is closed before the checks run.
TPackageInfo LoadPackage(const std::string& Path, TMemoryStream& BinFile,
                         const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);

// The same from an open stream of Size bytes, read from position 0.
TPackageInfo LoadPackageFrom(TStream& In, std::int64_t Size, TMemoryStream& BinFile,
                             const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);

// The two halves of a load. DecryptPackage refuses sizes outside PackageMinSize
// to PackageSizeLimit, reserves Size bytes in BinFile (so the image never moves while
// it grows), decrypts all Size bytes into it and burns the cipher on every
// path. CheckPackage cuts the trailer off the decrypted package in BinFile
// and tests it. Neither empties BinFile on a refusal; the loads above do.
void DecryptPackage(TStream& In, std::int64_t Size, TMemoryStream& BinFile,
                    const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);
// The same from a package file, decrypted from where the system holds it
// into BinFile without a copy on the way (TPackageCipher's DecryptStream
// of a TFileStream), with the same refusals.
void DecryptPackage(TFileStream& In, std::int64_t Size, TMemoryStream& BinFile,
                    const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16]);
TPackageInfo CheckPackage(TMemoryStream& BinFile);

// The trailer of a decrypted package, as the checks read it.
struct TPackageTrailer {
  std::uint8_t Kind = 0;
  std::uint8_t Variant = 0;
  std::string VersionText;  // as TPackageInfo::VersionText
};

// The trailer at the end of the Size decrypted bytes of Package, Size at
// least PackageMinSize.
TPackageTrailer ReadPackageTrailer(const std::uint8_t* Package, std::int64_t Size);
// Whether the checksum field of a body of BodySize bytes (the package less
// its trailer) is right.
bool PackageChecksumHolds(const std::uint8_t* Body, std::int64_t BodySize);
