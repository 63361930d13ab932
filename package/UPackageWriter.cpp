/*
 * Builds a package in the order the loader takes it apart: payload, checksum and footer tag form
 * the body, then the trailer is appended and the whole is encrypted in place. Each stage can be
 * called by itself, and bad input raises std::invalid_argument.
 */
#include "package/UPackageWriter.h"

#include "checksum/UZarnoCRC32.h"
#include "package/UPackageCipher.h"
#include "package/UPackageType.h"

#include <stdexcept>

std::vector<std::uint8_t> MakePackageBody(const TPackageContent& Content)
{
  std::string Tag = Content.FooterTag;
  // A tag given by the caller skips the lookup, so a body can also be made with a kind that no row
  // has.
  if (Tag.empty()) {
    const char* KindTag = PackageFooterTag(Content.Kind);
    if (KindTag == nullptr)
      throw std::invalid_argument("No footer tag for kind " + std::to_string(Content.Kind));
    Tag = KindTag;
  }
  if (Tag.size() != PackageFooterTagSize)
    throw std::invalid_argument("A footer tag has " + std::to_string(PackageFooterTagSize) + " bytes");
  std::vector<std::uint8_t> Body = Content.Payload;
  const std::uint32_t Checksum = CalcCRC32(Body.data(), static_cast<std::int64_t>(Body.size()));
  // Highest byte first, with shifts 24, 16, 8 and 0: 0x11223344 is stored as 11 22 33 44.
  for (int Shift = 8 * (PackageChecksumSize - 1); Shift >= 0; Shift -= 8)
    Body.push_back(static_cast<std::uint8_t>(Checksum >> Shift));
  Body.insert(Body.end(), Tag.begin(), Tag.end());
  return Body;
}

std::vector<std::uint8_t> MakePlainPackage(const TPackageContent& Content)
{
  return AppendTrailer(MakePackageBody(Content), Content.VersionText, Content.Kind, Content.Variant);
}

std::vector<std::uint8_t> AppendTrailer(std::vector<std::uint8_t> Body, const std::string& VersionText,
                                        std::uint8_t Kind, std::uint8_t Variant)
{
  if (VersionText.size() > PackageVersionTextSize)
    throw std::invalid_argument("A version text has at most " + std::to_string(PackageVersionTextSize) + " bytes");
  Body.insert(Body.end(), VersionText.begin(), VersionText.end());
  // A text of 4 bytes gets 26 zeros, one of 30 gets none. The length test above keeps this
  // unsigned subtraction from wrapping.
  Body.resize(Body.size() + (PackageVersionTextSize - VersionText.size()), 0);
  Body.push_back(Kind);
  Body.push_back(Variant);
  return Body;
}

void EncryptPackage(std::uint8_t* Data, std::size_t Size, const std::uint8_t (&Key)[32],
                    const std::uint8_t (&IV)[16])
{
  // Must come before the cast to 32 bits below, which would cut a larger size down and leave the
  // rest unencrypted.
  if (Size >= static_cast<std::uint64_t>(PackageSizeLimit))
    throw std::invalid_argument("A package is smaller than 2 GiB");
  TPackageCipher Cipher;  // burnt by its destructor
  Cipher.Init(Key, 8 * sizeof Key, IV);
  Cipher.EncryptCBC(Data, Data, static_cast<std::uint32_t>(Size));
}

std::vector<std::uint8_t> MakePackage(const TPackageContent& Content, const std::uint8_t (&Key)[32],
                                      const std::uint8_t (&IV)[16])
{
  std::vector<std::uint8_t> Package = MakePlainPackage(Content);
  EncryptPackage(Package.data(), Package.size(), Key, IV);
  return Package;
}
