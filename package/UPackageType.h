// The package type table: kind byte (0 main, 1 co-processor) and variant
// byte (0 Zarno line, 1 KRZ line) give the type text and the footer tag.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t PackageKindMain = 0;
inline constexpr std::uint8_t PackageKindCop = 1;
inline constexpr std::uint8_t PackageVariantZarno = 0;
inline constexpr std::uint8_t PackageVariantKRZ = 1;

// "Zarno Main", "KRZ Main", "Zarno Cop" or "KRZ Cop"; nullptr when the kind
// or the variant byte is greater than 1 (an invalid type).
const char* PackageTypeText(std::uint8_t Kind, std::uint8_t Variant);

// The four ASCII letters that end the body of a package of this kind:
// "AAPP" for main firmware, "CCOP" for co-processor firmware; nullptr for
// any other kind.
const char* PackageFooterTag(std::uint8_t Kind);
