/*
 * Finds package types in one constant table, by kind and variant, by remote name or by kind alone.
 * The lookups share a linear search that gives a pointer into the table, or nullptr when no row
 * matches, so callers own nothing and must test the result.
 */
#include "package/UPackageType.h"

#include <algorithm>

namespace {

constexpr TPackageType Rows[] = {
    {PackageKindMain, PackageVariantZarno, "Zarno Main", "AAPP", "zarno.bin"},
    {PackageKindMain, PackageVariantKRZ, "KRZ Main", "AAPP", "zarnoBlack.bin"},
    {PackageKindCop, PackageVariantZarno, "Zarno Cop", "CCOP", "image.cop"},
    {PackageKindCop, PackageVariantKRZ, "KRZ Cop", "CCOP", "imageBlack.cop"},
};

template <typename TMatch>
const TPackageType* FindRow(TMatch Match)
{
  const auto Row = std::find_if(std::begin(Rows), std::end(Rows), Match);
  return Row == std::end(Rows) ? nullptr : Row;
}

}  // namespace

std::span<const TPackageType> PackageTypes() { return Rows; }

const TPackageType* FindPackageType(std::uint8_t Kind, std::uint8_t Variant)
{
  return FindRow([&](const TPackageType& Type) { return Type.Kind == Kind && Type.Variant == Variant; });
}

const TPackageType* FindPackageTypeByRemoteName(std::string_view Name)
{
  return FindRow([&](const TPackageType& Type) { return Type.RemoteName == Name; });
}

const char* PackageFooterTag(std::uint8_t Kind)
{
  // The first row of the kind decides, so rows of one kind must share their tag: kind 1 stops at
  // "Zarno Cop" and gives "CCOP".
  const TPackageType* Row = FindRow([&](const TPackageType& Type) { return Type.Kind == Kind; });
  return Row ? Row->FooterTag : nullptr;
}
