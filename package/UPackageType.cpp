#include "UPackageType.h"

const char* PackageTypeText(std::uint8_t Kind, std::uint8_t Variant)
{
  static const char* const Texts[2][2] = {{"Zarno Main", "KRZ Main"}, {"Zarno Cop", "KRZ Cop"}};
  if (Kind > 1 || Variant > 1)
    return nullptr;
  return Texts[Kind][Variant];
}

const char* PackageFooterTag(std::uint8_t Kind)
{
  switch (Kind) {
  case PackageKindMain:
    return "AAPP";
  case PackageKindCop:
    return "CCOP";
  default:
    return nullptr;
  }
}
