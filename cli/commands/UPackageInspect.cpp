#include "cli/commands/UPackageInspect.h"

#include "cli/device/UTextEscape.h"
#include "package/UPackageDescription.h"

#include <cstdio>

namespace {

std::string InQuotes(const std::string& Text)
{
  std::string Quoted(1, '"');
  Quoted += Text;
  Quoted += '"';
  return Quoted;
}

void Field(std::ostream& Out, const char* Name, const std::string& Value)
{
  Out << Name << std::string(15 - std::string(Name).size(), ' ') << Value << '\n';
}

std::string Bytes(std::int64_t Count) { return std::to_string(Count) + " bytes"; }

}  // namespace

bool InspectPackage(const std::string& Path, std::ostream& Out, const std::uint8_t (&Key)[32],
                    const std::uint8_t (&IV)[16])
{
  const TPackageDescription Package = DescribePackage(Path, Key, IV);
  Field(Out, "File:", Package.FullName);
  Field(Out, "File size:", Bytes(Package.FileSize));
  if (Package.ChecksumHolds)
    Field(Out, "Checksum:", *Package.ChecksumHolds ? "ok" : "mismatch");
  if (const auto& Trailer = Package.Trailer) {
    Field(Out, "Footer tag:", InQuotes(PrintableLatin1(Trailer->FooterTag.data(), Trailer->FooterTag.size())));
    Field(Out, "Kind, variant:", std::to_string(Trailer->Kind) + ", " + std::to_string(Trailer->Variant) + " (" +
                                     (Trailer->Type ? Trailer->Type->TypeText : "invalid type") + ")");
  }
  if (!Package.Loads()) {
    Field(Out, "Verdict:", "refused: " + Package.Refusal);
    return false;
  }
  const TPackageInfo& Info = *Package.Loaded;
  Field(Out, "Version text:",
        InQuotes(PrintableLatin1(reinterpret_cast<const std::uint8_t*>(Info.VersionText.data()),
                                 Info.VersionText.size())));
  Field(Out, "Body size:", Bytes(Package.BodySize));
  Field(Out, "Payload size:", Bytes(Package.PayloadSize()));
  Field(Out, "Stored as:", Info.Type->RemoteName);
  Field(Out, "Verdict:", std::string("loads as ") + Info.Type->TypeText);
  return true;
}
