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

#include <array>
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

// All that the checks read of a decrypted package: its size, whether its
// checksum holds, and its last PackageMinSize bytes, the body's footer tag
// followed by the trailer. The checksum runs over the bytes before them.
struct TPackageEnd {
  std::int64_t Size = 0;
  bool ChecksumHolds = false;
  std::array<std::uint8_t, PackageMinSize> Bytes{};
};

// What a decryption keeps of the package in BinFile: the whole of it (the
// image that is loaded), or only what one piece needs (the description,
// which reads nothing but the end).
enum class TPackageKeep { Image, End };

// The two halves of a load. DecryptPackage refuses sizes outside PackageMinSize
// to PackageSizeLimit and decrypts all Size bytes, piece by piece, taking
// each piece's checksum while it is still in the caches and burning the
// cipher on every path. With TPackageKeep::Image it reserves Size bytes in
// BinFile (so the image never moves while it grows) and appends the whole
// package; with TPackageKeep::End BinFile is the room of one piece at a
// time, at most TPackageCipher::MapPieceSize bytes, and what it holds
// afterwards is of no use. CheckPackage runs the checks in their order on
// what the decryption found. Neither empties BinFile on a refusal; the
// loads above do.
TPackageEnd DecryptPackage(TStream& In, std::int64_t Size, TMemoryStream& BinFile, const std::uint8_t (&Key)[32],
                           const std::uint8_t (&IV)[16], TPackageKeep Keep = TPackageKeep::Image);
// The same from a package file, decrypted from where the system holds it
// into BinFile without a copy on the way (TPackageCipher's DecryptStream
// of a TFileStream), with the same refusals.
TPackageEnd DecryptPackage(TFileStream& In, std::int64_t Size, TMemoryStream& BinFile, const std::uint8_t (&Key)[32],
                           const std::uint8_t (&IV)[16], TPackageKeep Keep = TPackageKeep::Image);
TPackageInfo CheckPackage(const TPackageEnd& End);

// The trailer of a decrypted package, as the checks read it.
struct TPackageTrailer {
  std::uint8_t Kind = 0;
  std::uint8_t Variant = 0;
  std::string VersionText;  // as TPackageInfo::VersionText
};

// The trailer at the end of a decrypted package.
TPackageTrailer ReadPackageTrailer(const TPackageEnd& End);
// Whether the checksum field of a body of BodySize bytes (the package less
// its trailer) is right.
bool PackageChecksumHolds(const std::uint8_t* Body, std::int64_t BodySize);
