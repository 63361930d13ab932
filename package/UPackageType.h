// The package types, one row each: the kind byte (0 main, 1 co-processor)
// and the variant byte (0 Zarno line, 1 KRZ line) of a package's trailer,
// the text that names the type to the user, the footer tag that ends the
// body of its kind and the file name under which the device expects its
// image. The loader, the upload, the simulated device, the package maker and
// the sample packages all read these rows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::uint8_t PackageKindMain = 0;
inline constexpr std::uint8_t PackageKindCop = 1;
inline constexpr std::uint8_t PackageVariantZarno = 0;
inline constexpr std::uint8_t PackageVariantKRZ = 1;

struct TPackageType {
  std::uint8_t Kind;
  std::uint8_t Variant;
  const char* TypeText;    // "Zarno Main", "KRZ Main", "Zarno Cop" or "KRZ Cop"
  const char* FooterTag;   // four ASCII letters: "AAPP" main firmware, "CCOP" co-processor firmware
  const char* RemoteName;  // "zarno.bin", "zarnoBlack.bin", "image.cop" or "imageBlack.cop"
};

// The four rows, main firmware first, the Zarno line first within a kind.
// They live as long as the program.
std::span<const TPackageType> PackageTypes();

// The row of this kind and variant; nullptr when either byte is greater
// than 1 (an invalid type).
const TPackageType* FindPackageType(std::uint8_t Kind, std::uint8_t Variant);

// The row whose remote name is exactly Name, case included; nullptr for any
// other name.
const TPackageType* FindPackageTypeByRemoteName(std::string_view Name);

// The footer tag of a kind, whatever its variant; nullptr for a kind that
// no row has.
const char* PackageFooterTag(std::uint8_t Kind);
