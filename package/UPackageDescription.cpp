#include "package/UPackageDescription.h"

#include "stream/UFileStream.h"
#include "stream/UMemoryStream.h"

#include <algorithm>
#include <exception>

TPackageDescription DescribePackage(const std::string& Path, const std::uint8_t (&Key)[32],
                                    const std::uint8_t (&IV)[16])
{
  TPackageDescription Description;
  TPackageEnd End;
  {
    TFileStream File(Path);
    Description.FullName = File.FullName();
    Description.FileSize = File.Size();
    // Only the end of the package is read out: it is decrypted one piece
    // at a time through a piece's room, not into an image of its size.
    TMemoryStream Piece;
    try {
      End = DecryptPackage(File, Description.FileSize, Piece, Key, IV, TPackageKeep::End);
    } catch (const std::exception& Error) {
      Description.Refusal = Error.what();
      return Description;
    }
  }

  Description.ChecksumHolds = End.ChecksumHolds;
  if (End.ChecksumHolds) {
    const TPackageTrailer Trailer = ReadPackageTrailer(End);
    TPackageTrailerFacts& Facts = Description.Trailer.emplace();
    std::copy_n(End.Bytes.begin(), PackageFooterTagSize, Facts.FooterTag.begin());
    Facts.Kind = Trailer.Kind;
    Facts.Variant = Trailer.Variant;
    Facts.Type = FindPackageType(Trailer.Kind, Trailer.Variant);
  }
  try {
    Description.Loaded = CheckPackage(End);
    Description.BodySize = End.Size - PackageTrailerSize;
  } catch (const std::exception& Error) {
    Description.Refusal = Error.what();
  }
  return Description;
}
