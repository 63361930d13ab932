// What a package is described as holding: the loader's verdict, and of the
// trailer only what a holding checksum vouches for.
#include "package/UPackageCipher.h"
#include "package/UPackageDescription.h"
#include "package/UPackageWriter.h"
#include "tests/support/USystemText.h"
#include "tests/support/UTempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

const std::uint8_t Key[32] = {0x5c, 0x17, 0x80, 0x3e, 0x21, 0x9a, 0x04, 0x6b, 0xd2, 0x71, 0x38,
                              0xe5, 0x0f, 0x44, 0xa9, 0x12, 0x6d, 0xb0, 0x83, 0x2c, 0x57, 0xfe,
                              0x19, 0x60, 0x3b, 0xc4, 0x8d, 0x02, 0x75, 0xea, 0x4f, 0x96};
const std::uint8_t IV[16] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71,
                             0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9};

TBytes Made(const TPackageContent& Content) { return MakePackage(Content, Key, IV); }

// Every fact of a description in one line, so that a case states them all.
std::string Facts(const TPackageDescription& D)
{
  std::ostringstream Text;
  Text << D.FileSize << " bytes";
  if (D.ChecksumHolds)
    Text << ", checksum " << (*D.ChecksumHolds ? "holds" : "fails");
  if (D.Trailer)
    Text << ", tag " << std::string(D.Trailer->FooterTag.begin(), D.Trailer->FooterTag.end()) << ", kind "
         << int{D.Trailer->Kind} << ", variant " << int{D.Trailer->Variant} << " ("
         << (D.Trailer->Type ? D.Trailer->Type->TypeText : "none") << ")";
  if (D.Loads())
    Text << ", loads as " << D.Loaded->Type->TypeText << " \"" << D.Loaded->VersionText << "\", body "
         << D.BodySize << ", payload " << D.PayloadSize();
  else
    Text << ", refused: " << D.Refusal;
  return Text.str();
}

TEST(PackageDescription, TellsWhatThePackageHoldsAndWhyItLoadsOrNot)
{
  struct TCase {
    const char* Name;
    std::function<TBytes()> File;
    const char* Facts;
  };
  const TCase Cases[] = {
      {"loads", [] { return Made({TBytes(1000, 7), 1, 1, "KRZ-C 7", ""}); },
       "1040 bytes, checksum holds, tag CCOP, kind 1, variant 1 (KRZ Cop), loads as KRZ Cop \"KRZ-C 7\", body "
       "1008, payload 1000"},
      // Decrypted with another key, the trailer is noise: none of it is read out.
      {"other key",
       [] {
         TBytes Bytes = MakePlainPackage({TBytes(1000, 7), 0, 0, "v1", ""});
         const std::uint8_t OtherKey[32] = {0x11};
         EncryptPackage(Bytes.data(), Bytes.size(), OtherKey, IV);
         return Bytes;
       },
       "1040 bytes, checksum fails, refused: Corrupted binfile: CRC mismatch."},
      {"footer of the other kind", [] { return Made({TBytes(100, 1), 0, 0, "v2", "CCOP"}); },
       "140 bytes, checksum holds, tag CCOP, kind 0, variant 0 (Zarno Main), refused: Corrupted binfile: footer "
       "mismatch."},
      {"invalid type", [] { return Made({TBytes(100, 1), 2, 0, "v9", "AAPP"}); },
       "140 bytes, checksum holds, tag AAPP, kind 2, variant 0 (none), refused: Corrupted binfile: invalid FW type."},
      {"no firmware", [] { return Made({{}, 0, 1, "v0", ""}); },
       "40 bytes, checksum holds, tag AAPP, kind 0, variant 1 (KRZ Main), refused: Empty binfile: the package holds "
       "no firmware."},
      // Refused for its size: never decrypted, so no checksum either.
      {"too short", [] { return TBytes(35, 0); }, "35 bytes, refused: Corrupted binfile: file too short."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTempFolder Folder;
    const std::string Path = Folder.Write("p.fwu", Case.File());
    const TPackageDescription Description = DescribePackage(Path, Key, IV);
    EXPECT_EQ(Facts(Description), Case.Facts);
    EXPECT_EQ(Description.FullName, Path);
  }
}

TEST(PackageDescription, AFileThatCannotBeOpenedRaisesTheLoadersError)
{
  TTempFolder Folder;
  const std::string Path = Folder.File("none.fwu");
  EXPECT_THAT([&] { DescribePackage(Path, Key, IV); },
              testing::ThrowsMessage<std::runtime_error>("Cannot open file \"" + Path + "\". " + NoSuchFileText()));
}

// The description reads only the end of a package, decrypted piece by
// piece: wherever the sizes put footer tag and trailer, in the last piece
// or across the two last, they are read whole, and the checksum counts up
// to the last byte it covers.
TEST(PackageDescription, APackageOfManyPiecesIsDescribedByItsWholeEnd)
{
  constexpr std::int64_t Piece = TPackageCipher::MapPieceSize;
  const std::int64_t Sizes[] = {Piece - 1, Piece, Piece + 1, Piece + 20, Piece + 39, Piece + 40, Piece + 41,
                                2 * Piece + 17};
  TTempFolder Folder;
  for (const std::int64_t Size : Sizes) {
    SCOPED_TRACE(Size);
    const std::string Sized = std::to_string(Size);
    const std::string Body = std::to_string(Size - 32);
    const TBytes Plain = MakePlainPackage({TBytes(static_cast<std::size_t>(Size - 40), 3), 1, 0, "c-" + Sized, ""});
    TBytes Good = Plain;
    EncryptPackage(Good.data(), Good.size(), Key, IV);
    EXPECT_EQ(Facts(DescribePackage(Folder.Write("good.fwu", Good), Key, IV)),
              Sized + " bytes, checksum holds, tag CCOP, kind 1, variant 0 (Zarno Cop), loads as Zarno Cop \"c-" +
                  Sized + "\", body " + Body + ", payload " + std::to_string(Size - 40));
    TBytes Bad = Plain;
    Bad[static_cast<std::size_t>(Size - 41)] ^= 0x80;  // the checksum field's last byte
    EncryptPackage(Bad.data(), Bad.size(), Key, IV);
    EXPECT_EQ(Facts(DescribePackage(Folder.Write("bad.fwu", Bad), Key, IV)),
              Sized + " bytes, checksum fails, refused: Corrupted binfile: CRC mismatch.");
  }
}

}  // namespace
