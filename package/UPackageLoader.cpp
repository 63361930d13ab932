#include "package/UPackageLoader.h"

#include "checksum/UZarnoCRC32.h"
#include "package/UPackageCipher.h"
#include "stream/UFileStream.h"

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
void DecryptPackageFrom(TIn& In, std::int64_t Size, TMemoryStream& BinFile, const std::uint8_t (&Key)[32],
                        const std::uint8_t (&IV)[16])
{
  if (Size >= PackageSizeLimit)
    Refuse("Binfile too large: a package must be smaller than 2 GiB.");
  // "binfile" in one word, as in the product's own "Corrupted binfile" texts (docs/naming.md).
  if (Size < PackageMinSize)
    Refuse("Corrupted binfile: file too short.");
  BinFile.Reserve(BinFile.Position() + Size);
  In.SetPosition(0);
  std::uint32_t Read = 0;
  {
    TPackageCipher Cipher;  // burnt by its destructor if decryption fails
    Cipher.Init(Key, 8 * sizeof Key, IV);
    Read = Cipher.DecryptStream(In, BinFile, static_cast<std::uint32_t>(Size));
    Cipher.Burn();
  }
  if (Read != static_cast<std::uint32_t>(Size))
    Refuse("Cannot read the whole file: it changed while it was being read.");
}

}  // namespace

void DecryptPackage(TStream& In, std::int64_t Size, TMemoryStream& BinFile, const std::uint8_t (&Key)[32],
                    const std::uint8_t (&IV)[16])
{
  DecryptPackageFrom(In, Size, BinFile, Key, IV);
}

void DecryptPackage(TFileStream& In, std::int64_t Size, TMemoryStream& BinFile, const std::uint8_t (&Key)[32],
                    const std::uint8_t (&IV)[16])
{
  DecryptPackageFrom(In, Size, BinFile, Key, IV);
}

TPackageTrailer ReadPackageTrailer(const std::uint8_t* Package, std::int64_t Size)
{
  const std::uint8_t* Trailer = Package + (Size - PackageTrailerSize);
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

TPackageInfo CheckPackage(TMemoryStream& BinFile)
{
  const std::int64_t FileSize = BinFile.Size();
  if (FileSize < PackageMinSize)
    Refuse("Corrupted binfile: file too short.");
  const std::int64_t BodySize = FileSize - PackageTrailerSize;
  TPackageTrailer Trailer = ReadPackageTrailer(BinFile.Data(), FileSize);
  BinFile.Truncate(BodySize);
  BinFile.SetPosition(BodySize);

  // Tested over the body where it lies.
  const std::uint8_t* Body = BinFile.Data();
  if (!PackageChecksumHolds(Body, BodySize))
    Refuse("Corrupted binfile: CRC mismatch.");
  const std::int64_t TagAt = BodySize - PackageFooterTagSize;
  if (const char* Tag = PackageFooterTag(Trailer.Kind))
    for (std::int64_t i = 0; i < PackageFooterTagSize; ++i)
      if (Body[TagAt + i] != static_cast<std::uint8_t>(Tag[i]))
        Refuse("Corrupted binfile: footer mismatch.");
  const TPackageType* Type = FindPackageType(Trailer.Kind, Trailer.Variant);
  if (Type == nullptr)
    Refuse("Corrupted binfile: invalid FW type.");
  // A body of no more than checksum and footer tag passes every test above
  // but carries nothing for the device to install.
  if (BodySize <= PackageEmptyBodySize)
    Refuse("Empty binfile: the package holds no firmware.");

  TPackageInfo Info;
  Info.Type = Type;
  Info.VersionText = std::move(Trailer.VersionText);
  return Info;
}

TPackageInfo LoadPackageFrom(TStream& In, std::int64_t Size, TMemoryStream& BinFile,
                             const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16])
{
  return Guarded(BinFile, [&] {
    BinFile.Clear();
    DecryptPackage(In, Size, BinFile, Key, IV);
    return CheckPackage(BinFile);
  });
}

TPackageInfo LoadPackage(const std::string& Path, TMemoryStream& BinFile,
                         const std::uint8_t (&Key)[32], const std::uint8_t (&IV)[16])
{
  return Guarded(BinFile, [&] {
    BinFile.Clear();
    {
      TFileStream File(Path);  // closed before the checks, whatever happens
      DecryptPackage(File, File.Size(), BinFile, Key, IV);
    }
    return CheckPackage(BinFile);
  });
}
