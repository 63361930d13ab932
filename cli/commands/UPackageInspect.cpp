/*
 * Decrypts a package file into memory and writes what it finds as aligned name and value lines,
 * ending in a verdict. Facts are gathered in the order in which they can be relied on: the file's
 * sizes first, then the checksum, then the type fields that the checksum vouches for, then what
 * the loader's own check returns. A refusal by the decryption or by that check becomes the verdict
 * line and a false result.
 */
#include "cli/commands/UPackageInspect.h"

#include "cli/device/UTextEscape.h"
#include "checksum/UZarnoCRC32.h"
#include "package/UPackageLoader.h"
#include "package/UPackageType.h"
#include "stream/UFileStream.h"
#include "stream/UMemoryStream.h"

#include <cstdio>
#include <exception>

namespace {

std::string InQuotes(const std::string& Text)
{
  std::string Quoted(1, '"');
  Quoted += Text;
  Quoted += '"';
  return Quoted;
}

// Pads the name to 15 columns, so "File:" gets 10 spaces and "Kind, variant:" gets one. A name
// longer than 15 would make the unsigned subtraction wrap round.
void Field(std::ostream& Out, const char* Name, const std::string& Value)
{
  Out << Name << std::string(15 - std::string(Name).size(), ' ') << Value << '\n';
}

std::string Bytes(std::int64_t Count) { return std::to_string(Count) + " bytes"; }

}  // namespace

bool InspectPackage(const std::string& Path, std::ostream& Out, const std::uint8_t (&Key)[32],
                    const std::uint8_t (&IV)[16])
{
  TMemoryStream BinFile;
  {
    // Opened outside the try, so a file that cannot be opened raises to the caller instead of
    // becoming a verdict.
    TFileStream File(Path);
    const std::int64_t Size = File.Size();
    Field(Out, "File:", File.FullName());
    Field(Out, "File size:", Bytes(Size));
    try {
      DecryptPackage(File, Size, BinFile, Key, IV);
    } catch (const std::exception& Error) {
      Field(Out, "Verdict:", std::string("refused: ") + Error.what());
      return false;
    }
  }

  const std::uint8_t* Plain = BinFile.Data();
  const std::int64_t Body = BinFile.Size() - PackageTrailerSize;
  const std::uint8_t Kind = Plain[Body + PackageKindOffset];
  const std::uint8_t Variant = Plain[Body + PackageVariantOffset];
  const std::int64_t FooterTag = Body - PackageFooterTagSize;
  // The checksum covers all that comes before the footer tag, and zero is the result that passes.
  const bool ChecksumOk = CalcCRC32(Plain, FooterTag) == 0;
  Field(Out, "Checksum:", ChecksumOk ? "ok" : "mismatch");
  if (ChecksumOk) {
    const TPackageType* Type = FindPackageType(Kind, Variant);
    Field(Out, "Footer tag:", InQuotes(PrintableLatin1(Plain + FooterTag, PackageFooterTagSize)));
    Field(Out, "Kind, variant:", std::to_string(Kind) + ", " + std::to_string(Variant) + " (" +
                                     (Type ? Type->TypeText : "invalid type") + ")");
  }
  try {
    // Run whatever the checksum line said: the verdict and the returned value rest on this check
    // alone.
    const TPackageInfo Info = CheckPackage(BinFile);
    Field(Out, "Version text:",
          InQuotes(PrintableLatin1(reinterpret_cast<const std::uint8_t*>(Info.VersionText.data()),
                                   Info.VersionText.size())));
    Field(Out, "Body size:", Bytes(Body));
    if (Body >= 8)
      Field(Out, "Payload size:", Bytes(Body - 8));
    Field(Out, "Stored as:", Info.Type->RemoteName);
    Field(Out, "Verdict:", std::string("loads as ") + Info.Type->TypeText);
    return true;
  } catch (const std::exception& Error) {
    Field(Out, "Verdict:", std::string("refused: ") + Error.what());
    return false;
  }
}
