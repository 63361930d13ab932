#include "package/UPackageLoader.h"

#include "checksum/UCrc32Path.h"
#include "checksum/UZarnoCRC32.h"
#include "package/UPackageCipher.h"
#include "stream/UFileStream.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

[[noreturn]] void Refuse(const char* Text) { throw std::runtime_error(Text); }

// Runs one load; whatever way it fails, BinFile is left empty, and running
// out of memory becomes an error with a message like every other refusal.
template <typename TLoad>
TPackageInfo Guarded(TMemoryStream& BinFile, TLoad Load)
{
  try {
    return Load();
  } catch (const std::bad_alloc&) {
    BinFile.Clear();
    Refuse("Out of memory.");
  } catch (...) {
    BinFile.Clear();
    throw;
  }
}

}  // namespace

namespace {

// DecryptPackage on either kind of stream: the file stream's decryption
// copies nothing on the way.
template <typename TIn>
TPackageEnd DecryptPackageFrom(TIn& In, std::int64_t Size, TMemoryStream& BinFile, const std::uint8_t (&Key)[32],
                               const std::uint8_t (&IV)[16], TPackageKeep Keep)
{
  if (Size >= PackageSizeLimit)
    Refuse("Binfile too large: a package must be smaller than 2 GiB.");
  // "binfile" in one word, as in the product's own "Corrupted binfile" texts (docs/naming.md).
  if (Size < PackageMinSize)
    Refuse("Corrupted binfile: file too short.");
  constexpr std::int64_t PieceSize = TPackageCipher::MapPieceSize;
  BinFile.Reserve(Keep == TPackageKeep::Image ? BinFile.Position() + Size : PieceSize);
  In.SetPosition(0);
  TPackageEnd End;
  End.Size = Size;
  // The checksum's bytes end where End.Bytes begin.
  const std::int64_t EndAt = Size - PackageMinSize;
  const TCrc32Path Crc32Path = DefaultCrc32Path();
  std::uint32_t Crc = 0;
  {
    TPackageCipher Cipher;  // burnt by its destructor if decryption fails
    Cipher.Init(Key, 8 * sizeof Key, IV);
    for (std::int64_t Done = 0; Done < Size;) {
      const auto Count = static_cast<std::uint32_t>(std::min(PieceSize, Size - Done));
      if (Keep == TPackageKeep::End)
        BinFile.SetPosition(0);  // over the piece before, with no resizing
      const std::int64_t At = BinFile.Position();
      if (Cipher.DecryptStream(In, BinFile, Count) != Count)
        Refuse("Cannot read the whole file: it changed while it was being read.");
      // The piece's share of the checksum, taken while it is still in the
      // caches; of the end, what lies in it (the end may begin in the
      // piece before).
      const std::uint8_t* Piece = BinFile.Data() + At;
      if (Done < EndAt) {
        const auto Counted = static_cast<std::size_t>(std::min<std::int64_t>(Count, EndAt - Done));
        Crc = Crc32Update(Crc32Path, Crc, Piece, Counted);
      }
      for (std::int64_t i = std::max(Done, EndAt); i < Done + Count; ++i)
        End.Bytes[static_cast<std::size_t>(i - EndAt)] = Piece[i - Done];
      Done += Count;
    }
    Cipher.Burn();
  }
  End.ChecksumHolds = Crc == 0;
  return End;
}

}  // namespace

TPackageEnd DecryptPackage(TStream& In, std::int64_t Size, TMemoryStream& BinFile, const std::uint8_t (&Key)[32],
                           const std::uint8_t (&IV)[16], TPackageKeep Keep)
{
  return DecryptPackageFrom(In, Size, BinFile, Key, IV, Keep);
}

TPackageEnd DecryptPackage(TFileStream& In, std::int64_t Size, TMemoryStream& BinFile, const std::uint8_t (&Key)[32],
                           const std::uint8_t (&IV)[16], TPackageKeep Keep)
{
  return DecryptPackageFrom(In, Size, BinFile, Key, IV, Keep);
}

TPackageTrailer ReadPackageTrailer(const TPackageEnd& End)
{
  const std::uint8_t* Trailer = End.Bytes.data() + PackageFooterTagSize;
  TPackageTrailer Read;
  Read.Kind = Trailer[PackageKindOffset];
  Read.Variant = Trailer[PackageVariantOffset];
  std::size_t VersionLength = 0;
  while (VersionLength < PackageVersionTextSize && Trailer[VersionLength] != 0)
    ++VersionLength;
  Read.VersionText.assign(reinterpret_cast<const char*>(Trailer), VersionLength);
  return Read;
}

bool PackageChecksumHolds(const std::uint8_t* Body, std::int64_t BodySize)
{
  // The checksum runs over the body less the footer tag; by the zero-residue
  // rule it is 0 exactly when the checksum field is right.
  return CalcCRC32(Body, BodySize - PackageFooterTagSize) == 0;
}

TPackageInfo CheckPackage(const TPackageEnd& End)
{
  if (End.Size < PackageMinSize)
    Refuse("Corrupted binfile: file too short.");
  if (!End.ChecksumHolds)
    Refuse("Corrupted binfile: CRC mismatch.");
  TPackageTrailer Trailer = ReadPackageTrailer(End);
  if (const char* Tag = PackageFooterTag(Trailer.Kind))
    for (std::int64_t i = 0; i < PackageFooterTagSize; ++i)
      if (End.Bytes[static_cast<std::size_t>(i)] != static_cast<std::uint8_t>(Tag[i]))
        Refuse("Corrupted binfile: footer mismatch.");
  const TPackageType* Type = FindPackageType(Trailer.Kind, Trailer.Variant);
  if (Type == nullptr)
    Refuse("Corrupted binfile: invalid FW type.");
  // A body of no more than checksum and footer tag passes every test above
  // but carries nothing for the device to install.
  if (End.Size - PackageTrailerSize <= PackageEmptyBodySize)
    Refuse("Empty binfile: the package holds no firmware.");

  TPackageInfo Info;
  Info.Type = Type;
  Info.VersionText = std::move(Trailer.VersionText);
  return Info;
}

namespace {

// The checks of a whole package decrypted into BinFile, which then holds
// exactly the body, its position at the end.
TPackageInfo CheckImage(const TPackageEnd& End, TMemoryStream& BinFile)
{
  TPackageInfo Info = CheckPackage(End);
  const std::int64_t BodySize = End.Size - PackageTrailerSize;
  BinFile.Truncate(BodySize);
  BinFile.SetPosition(BodySize);
  return Info;
}

}  // namespace

TPackageInfo LoadPackageFrom(TStream& In, std::int64_t Size, TMemoryStream& BinFile,
                             const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16])
{
  return Guarded(BinFile, [&] {
    BinFile.Clear();
    return CheckImage(DecryptPackage(In, Size, BinFile, Key, IV), BinFile);
  });
}

TPackageInfo LoadPackage(const std::string& Path, TMemoryStream& BinFile,
                         const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16])
{
  return Guarded(BinFile, [&] {
    BinFile.Clear();
    TPackageEnd End;
    {
      TFileStream File(Path);  // closed before the checks, whatever happens
      End = DecryptPackage(File, File.Size(), BinFile, Key, IV);
    }
    return CheckImage(End, BinFile);
  });
}
