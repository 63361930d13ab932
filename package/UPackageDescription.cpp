#include "package/UPackageDescription.h"

#include "stream/UFileStream.h"
#include "stream/UMemoryStream.h"

#include <algorithm>
#include <exception>

TPackageDescription DescribePackage(const std::string& Path, const std::uint8_t (&Key)[32],
                                    const std::uint8_t (&IV)[16])
{
  TPackageDescription Description;
  TMemoryStream BinFile;
  {
    TFileStream File(Path);
    Description.FullName = File.FullName();
    Description.FileSize = File.Size();
    try {
      DecryptPackage(File, Description.FileSize, BinFile, Key, IV);
    } catch (const std::exception& Error) {
      Description.Refusal = Error.what();
      return Description;
    }
  }

  const std::uint8_t* Plain = BinFile.Data();
  const std::int64_t BodySize = BinFile.Size() - PackageTrailerSize;
  Description.ChecksumHolds = PackageChecksumHolds(Plain, BodySize);
  if (*Description.ChecksumHolds) {
    const TPackageTrailer Trailer = ReadPackageTrailer(Plain, BinFile.Size());
    TPackageTrailerFacts& Facts = Description.Trailer.emplace();
    std::copy_n(Plain + BodySize - PackageFooterTagSize, PackageFooterTagSize, Facts.FooterTag.begin());
    Facts.Kind = Trailer.Kind;
    Facts.Variant = Trailer.Variant;
    Facts.Type = FindPackageType(Trailer.Kind, Trailer.Variant);
  }
  try {
    Description.Loaded = CheckPackage(BinFile);
    Description.BodySize = BodySize;
  } catch (const std::exception& Error) {
    Description.Refusal = Error.what();
  }
  return Description;
}
