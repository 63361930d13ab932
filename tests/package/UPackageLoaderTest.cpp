#include "package/UPackageCipher.h"
#include "package/UPackageLoader.h"
#include "package/UPackageWriter.h"
#include "stream/UFileStream.h"
#include "stream/UMemoryStream.h"
#include "tests/crypto/UAesPathsForTest.h"
#include "tests/package/UCipherOracle.h"
#include "tests/support/UNotRegularFiles.h"
#include "tests/support/USystemText.h"
#include "tests/support/UTempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::uint8_t Key[32] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xa9, 0xba,
                              0xcb, 0xdc, 0xed, 0xfe, 0x0f, 0x01, 0x12, 0x23, 0x34, 0x45, 0x56,
                              0x67, 0x78, 0x89, 0x9a, 0xab, 0xbc, 0xcd, 0xde, 0xef, 0xf0};
const std::uint8_t OtherKey[32] = {0x11};
const std::uint8_t IV[16] = {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5, 0x06, 0x17,
                             0x28, 0x39, 0x4a, 0x5b, 0x6c, 0x7d, 0x8e, 0x9f};

TBytes Payload(std::size_t Size) { return PseudoRandomBytes(Size, static_cast<std::uint32_t>(Size)); }

// A plain package as the writer writes it; Tag empty means the tag of Kind.
TBytes Package(std::uint8_t Kind, std::uint8_t Variant, std::string Version = "V2.00.017",
               std::string Tag = "", std::size_t PayloadSize = 1000)
{
  return MakePlainPackage({Payload(PayloadSize), Kind, Variant, std::move(Version), std::move(Tag)});
}

// Body bytes as given, then the trailer: for bodies without a checksum field.
TBytes Raw(const std::string& Body, std::uint8_t Kind = 0, const std::string& Version = "1")
{
  return AppendTrailer(TBytes(Body.begin(), Body.end()), Version, Kind, 0);
}

TBytes FlipFirstByte(TBytes Plain)
{
  Plain[0] ^= 0x01;
  return Plain;
}

enum class TEncipher { Maker, Oracle, OtherKey, None };

struct TLoadCase {
  const char* Name;
  std::function<TBytes()> Plain;  // the plain package; empty: no file at all
  TEncipher By = TEncipher::Maker;
  std::string Error;        // the refusal; empty when the package loads. {path}: the file's path
  std::string TypeText;     // when it loads
  std::string VersionText;  // when it loads
};

const std::string CRC = "Corrupted binfile: CRC mismatch.";
const std::string Footer = "Corrupted binfile: footer mismatch.";
const std::string Type = "Corrupted binfile: invalid FW type.";
const std::string Short = "Corrupted binfile: file too short.";
const std::string Empty = "Empty binfile: the package holds no firmware.";

TLoadCase Loads(const char* Name, std::function<TBytes()> Plain, std::string TypeText, std::string VersionText,
                TEncipher By = TEncipher::Maker)
{
  return {Name, std::move(Plain), By, "", std::move(TypeText), std::move(VersionText)};
}

TLoadCase Refused(const char* Name, std::function<TBytes()> Plain, std::string Error, TEncipher By = TEncipher::Maker)
{
  return {Name, std::move(Plain), By, std::move(Error), "", ""};
}

const TLoadCase LoadCases[] = {
    // Each type of the type table.
    Loads("ZarnoMain", [] { return Package(0, 0); }, "Zarno Main", "V2.00.017"),
    Loads("KRZMain", [] { return Package(0, 1); }, "KRZ Main", "V2.00.017"),
    Loads("ZarnoCop", [] { return Package(1, 0); }, "Zarno Cop", "V2.00.017"),
    Loads("KRZCop", [] { return Package(1, 1); }, "KRZ Cop", "V2.00.017"),
    Loads("LengthNotMultipleOf16", [] { return Package(0, 0, "x", "", 1001); }, "Zarno Main", "x"),
    Loads("MadeByTheOracle", [] { return Package(1, 1, "ossl", "", 777); }, "KRZ Cop", "ossl", TEncipher::Oracle),

    // Refusals, in order of precedence: checksum, footer tag by kind, type range.
    Refused("ChecksumMismatch", [] { return FlipFirstByte(Package(0, 0)); }, CRC),
    Refused("ChecksumBeforeFooter", [] { return FlipFirstByte(Package(0, 0, "", "CCOP")); }, CRC),
    Refused("ChecksumBeforeType", [] { return FlipFirstByte(Package(2, 0, "", "AAPP")); }, CRC),
    Refused("WrongKey", [] { return Package(0, 0); }, CRC, TEncipher::OtherKey),
    Refused("NotAPackage", [] { return Payload(1000); }, CRC, TEncipher::None),
    Refused("MainWithCopFooter", [] { return Package(0, 0, "", "CCOP"); }, Footer),
    Refused("CopWithMainFooter", [] { return Package(1, 0, "", "AAPP"); }, Footer),
    Refused("FooterBeforeVariant", [] { return Package(0, 2, "", "AAPQ"); }, Footer),
    Refused("VariantTwo", [] { return Package(0, 2, "", "AAPP"); }, Type),
    Refused("KindTwoAnyFooter", [] { return Package(2, 0, "", "XXXX"); }, Type),
    Refused("KindAndVariant255", [] { return Package(255, 255, "", "CCOP"); }, Type),

    // Version text: ISO 8859-1 bytes up to the first zero byte, at most 30.
    Loads("Version30Chars", [] { return Package(0, 0, "123456789012345678901234567890"); }, "Zarno Main",
          "123456789012345678901234567890"),
    Loads("VersionFiveThenZeros", [] { return Package(0, 0, "abcde"); }, "Zarno Main", "abcde"),
    Loads("VersionEmpty", [] { return Package(0, 0, std::string("\0abc", 4)); }, "Zarno Main", ""),
    Loads("VersionStopsAtZero", [] { return Package(0, 0, std::string("ab\0cd", 5)); }, "Zarno Main", "ab"),
    Loads("VersionLatin1", [] { return Package(0, 0, "r\xE9v 1"); }, "Zarno Main", "r\xE9v 1"),

    // A body of checksum and footer tag alone holds no firmware: refused
    // once every other test has passed. One payload byte is enough.
    Refused("EmptyPayload", [] { return Package(0, 0, "v1", "", 0); }, Empty),
    Refused("EmptyPayloadCop", [] { return Package(1, 1, "v1", "", 0); }, Empty),
    Loads("OnePayloadByte", [] { return Package(0, 0, "v1", "", 1); }, "Zarno Main", "v1"),
    Refused("EmptyPayloadFooterFirst", [] { return Package(0, 0, "v1", "CCOP", 0); }, Footer),
    Refused("EmptyPayloadTypeFirst", [] { return Package(0, 2, "v1", "", 0); }, Type),

    // Bodies too small for a checksum field: the bytes before the tag must
    // have checksum 0, which only zero bytes have; what passes holds no
    // firmware either.
    Refused("Package36Bytes", [] { return Raw("AAPP"); }, Empty),
    Refused("Body5Zero", [] { return Raw(std::string("\0AAPP", 5)); }, Empty),
    Refused("Body7Zeros", [] { return Raw(std::string("\0\0\0CCOP", 7), 1); }, Empty),
    Refused("Body6NonZero", [] { return Raw(std::string("\0\x01" "AAPP", 6)); }, CRC),

    // Files that are no package at all.
    Refused("Size35", [] { return TBytes(35, 0); }, Short),
    Refused("Empty", [] { return TBytes(); }, Short),
    Refused("Missing", nullptr, "Cannot open file \"{path}\". {no such file}"),
};

void PrintTo(const TLoadCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PackageLoadTest : public testing::TestWithParam<TLoadCase> {};

TEST_P(PackageLoadTest, GivesTheExpectedOutcome)
{
  const TLoadCase& Case = GetParam();
  TTempFolder Folder;
  std::string Path = Folder.File("package.fwu");
  TBytes Plain;
  if (Case.Plain) {
    Plain = Case.Plain();
    TBytes File = Plain;
    if (Case.By == TEncipher::Maker)
      EncryptPackage(File.data(), File.size(), Key, IV);
    else if (Case.By == TEncipher::Oracle)
      File = OracleEncryptPackage(Plain, Key, IV);
    else if (Case.By == TEncipher::OtherKey)
      EncryptPackage(File.data(), File.size(), OtherKey, IV);
    Folder.Write("package.fwu", File);
  }

  for (TAesPath AesPath : AvailableAesPaths()) {
    SCOPED_TRACE(AesPathName(AesPath));
    SelectAesPath(AesPath);
    TMemoryStream BinFile;
    const TBytes Stale(100, 0x5A);  // a load always starts by emptying BinFile
    BinFile.Write(Stale.data(), 100);
    if (Case.Error.empty()) {
      const TPackageInfo Info = LoadPackage(Path, BinFile, Key, IV);
      EXPECT_EQ(Info.Type->TypeText, Case.TypeText);
      EXPECT_EQ(Info.VersionText, Case.VersionText);
      EXPECT_EQ(TBytes(BinFile.Data(), BinFile.Data() + BinFile.Size()), TBytes(Plain.begin(), Plain.end() - 32));
      EXPECT_EQ(BinFile.Position(), BinFile.Size());
    } else {
      std::string Expected = Case.Error;
      if (const auto At = Expected.find("{path}"); At != std::string::npos)
        Expected.replace(At, 6, Path);
      if (const auto At = Expected.find("{no such file}"); At != std::string::npos)
        Expected.replace(At, 14, NoSuchFileText());
      EXPECT_THAT([&] { LoadPackage(Path, BinFile, Key, IV); }, testing::ThrowsMessage<std::runtime_error>(Expected));
      EXPECT_EQ(BinFile.Size(), 0);
    }
  }
  SelectAesPath(AvailableAesPaths().back());
}

INSTANTIATE_TEST_SUITE_P(Packages, PackageLoadTest, testing::ValuesIn(LoadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PackageLoad, FailedLoadAfterGoodOneLeavesNothing)
{
  TTempFolder Folder;
  TBytes Good = Package(0, 1);
  EncryptPackage(Good.data(), Good.size(), Key, IV);
  TBytes Bad = FlipFirstByte(Package(0, 1));
  EncryptPackage(Bad.data(), Bad.size(), Key, IV);
  TMemoryStream BinFile;
  EXPECT_STREQ(LoadPackage(Folder.Write("good.fwu", Good), BinFile, Key, IV).Type->TypeText, "KRZ Main");
  EXPECT_EQ(BinFile.Size(), 1008);
  EXPECT_THROW(LoadPackage(Folder.Write("bad.fwu", Bad), BinFile, Key, IV), std::runtime_error);
  EXPECT_EQ(BinFile.Size(), 0);
  EXPECT_EQ(BinFile.Position(), 0);
}

// A package stream that fails after FailAt bytes: an error of the system,
// memory running out, or the bytes ending there although the size says more.
class TFaultyStream : public TStream {
public:
  enum TFault { RaiseError, NoMemory, EndEarly };
  TFaultyStream(const TBytes& Bytes, std::int64_t FailAt, TFault Fault) : FBytes(Bytes), FFailAt(FailAt), FFault(Fault) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }
  std::int64_t Position() const override { return FPosition; }
  void SetPosition(std::int64_t P) override { FPosition = P; }
  std::int64_t Read(void* Buffer, std::int64_t Count) override
  {
    if (FPosition + Count > FFailAt) {
      if (FFault == RaiseError)
        throw std::runtime_error("Cannot read file \"/media/stick/p.fwu\". Input/output error");
      if (FFault == NoMemory)
        throw std::bad_alloc();
      Count = std::max<std::int64_t>(FFailAt - FPosition, 0);
    }
    std::copy_n(FBytes.begin() + FPosition, Count, static_cast<std::uint8_t*>(Buffer));
    FPosition += Count;
    return Count;
  }
  void Write(const void*, std::int64_t) override { throw std::logic_error("read-only"); }

private:
  TBytes FBytes;
  std::int64_t FFailAt = 0;
  TFault FFault = RaiseError;
  std::int64_t FPosition = 0;
};

struct TStreamFaultCase {
  const char* Name;
  std::int64_t FailAt;
  TFaultyStream::TFault Fault;
  std::int64_t ClaimedSize;  // the size passed to the loader; 0: the stream's
  std::string Error;
};

const TStreamFaultCase StreamFaultCases[] = {
    {"ReadErrorInSecondChunk", 9000, TFaultyStream::RaiseError, 0,
     "Cannot read file \"/media/stick/p.fwu\". Input/output error"},
    {"OutOfMemory", 9000, TFaultyStream::NoMemory, 0, "Out of memory."},
    {"FileShrankWhileRead", 9000, TFaultyStream::EndEarly, 0,
     "Cannot read the whole file: it changed while it was being read."},
    {"TwoGiB", 0, TFaultyStream::RaiseError, std::int64_t{1} << 31,
     "Binfile too large: a package must be smaller than 2 GiB."},
    {"FourGiBPlus40", 0, TFaultyStream::RaiseError, (std::int64_t{1} << 32) + 40,
     "Binfile too large: a package must be smaller than 2 GiB."},
};

void PrintTo(const TStreamFaultCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PackageStreamFaultTest : public testing::TestWithParam<TStreamFaultCase> {};

TEST_P(PackageStreamFaultTest, RefusesAndLeavesNothing)
{
  const TStreamFaultCase& Case = GetParam();
  TBytes File = Package(0, 0, "x", "", 20000);
  EncryptPackage(File.data(), File.size(), Key, IV);
  TFaultyStream In(File, std::numeric_limits<std::int64_t>::max(), Case.Fault);
  TMemoryStream BinFile;
  EXPECT_STREQ(LoadPackageFrom(In, In.Size(), BinFile, Key, IV).Type->TypeText, "Zarno Main");  // a good image first
  TFaultyStream Faulty(File, Case.FailAt, Case.Fault);
  const std::int64_t Size = Case.ClaimedSize ? Case.ClaimedSize : Faulty.Size();
  EXPECT_THAT([&] { LoadPackageFrom(Faulty, Size, BinFile, Key, IV); },
              testing::ThrowsMessage<std::runtime_error>(Case.Error));
  EXPECT_EQ(BinFile.Size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, PackageStreamFaultTest, testing::ValuesIn(StreamFaultCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Only a regular file is read. A named pipe would otherwise block the load
// until some writer came; a folder or a device is refused as plainly.
TEST(PackageLoad, WhatIsNotARegularFileIsRefusedAtOnce)
{
  TTempFolder Folder;
  const std::string Directory = Folder.File("folder.fwu");
  fs::create_directory(PathFromUtf8(Directory));
  TNotRegularFiles Others(Folder);
  std::vector<TNotRegularFile> Cases = Others.Files;
  Cases.push_back({Directory, "a folder"});
  for (const TNotRegularFile& C : Cases) {
    SCOPED_TRACE(C.Path);
    TMemoryStream BinFile;
    EXPECT_THAT([&] { LoadPackage(C.Path, BinFile, Key, IV); },
                testing::ThrowsMessage<std::runtime_error>("Cannot open file \"" + C.Path + "\". It is " + C.Kind +
                                                           ", not a package file."));
    EXPECT_EQ(BinFile.Size(), 0);
  }
}

// Names are UTF-8 on every system, whatever its own code page.
TEST(PackageLoad, APathBeyondAsciiLoadsAndIsNamedWhole)
{
  TTempFolder Folder;
  TBytes File = Package(0, 1);
  EncryptPackage(File.data(), File.size(), Key, IV);
  fs::create_directory(PathFromUtf8(Folder.File("Prüfstand Ω")));
  const std::string Path = Folder.Write("Prüfstand Ω/пакет 固件.fwu", File);
  TMemoryStream BinFile;
  EXPECT_STREQ(LoadPackage(Path, BinFile, Key, IV).Type->TypeText, "KRZ Main");
  const std::string Missing = Folder.File("Prüfstand Ω/fehlt.fwu");
  EXPECT_THAT([&] { LoadPackage(Missing, BinFile, Key, IV); },
              testing::ThrowsMessage<std::runtime_error>("Cannot open file \"" + Missing + "\". " + NoSuchFileText()));
}

// A large package is decrypted and checked piece by piece: the checksum ends
// and the footer tag and trailer lie wherever the sizes put them, in the
// last piece or across the two last. Every byte the checksum covers counts,
// up to the last one, and the end is read whole.
TEST(PackageLoad, APackageOfManyPiecesIsCheckedToItsLastByte)
{
  constexpr std::int64_t Piece = TPackageCipher::MapPieceSize;
  const std::int64_t Sizes[] = {Piece - 1, Piece, Piece + 1, Piece + 20, Piece + 39, Piece + 40, Piece + 41,
                                2 * Piece + 17};
  TTempFolder Folder;
  for (const std::int64_t Size : Sizes) {
    SCOPED_TRACE(Size);
    const TBytes Plain = Package(0, 1, "v-" + std::to_string(Size), "", static_cast<std::size_t>(Size - 40));
    TBytes Good = Plain;
    EncryptPackage(Good.data(), Good.size(), Key, IV);
    TMemoryStream BinFile;
    const TPackageInfo Info = LoadPackage(Folder.Write("good.fwu", Good), BinFile, Key, IV);
    EXPECT_EQ(Info.VersionText, "v-" + std::to_string(Size));
    EXPECT_EQ(TBytes(BinFile.Data(), BinFile.Data() + BinFile.Size()), TBytes(Plain.begin(), Plain.end() - 32));

    // The last byte of the checksum field, just before the footer tag.
    TBytes Bad = Plain;
    Bad[static_cast<std::size_t>(Size - 41)] ^= 0x01;
    EncryptPackage(Bad.data(), Bad.size(), Key, IV);
    EXPECT_THAT([&] { LoadPackage(Folder.Write("bad.fwu", Bad), BinFile, Key, IV); },
                testing::ThrowsMessage<std::runtime_error>(CRC));
    EXPECT_EQ(BinFile.Size(), 0);
  }
}

}  // namespace
