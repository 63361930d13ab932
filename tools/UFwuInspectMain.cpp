// zarno-fwu-inspect: decrypts a firmware package with the package key and
// IV of this build and shows its type, version text, sizes and checks, and
// what "Load FW Binary" would say of it. Exit status 0 when it would load.
#include "package/UFileStream.h"
#include "package/UMemoryStream.h"
#include "package/UPackageLoader.h"
#include "package/UPackageType.h"
#include "package/UZarnoCRC32.h"

#include <ZarnoBuildSettings.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {

// ISO 8859-1 bytes as UTF-8, control characters as \xNN.
std::string Printable(const std::uint8_t* Bytes, std::size_t Count)
{
  // Each byte takes one of three ways: a control byte becomes a four-character escape, a 7-bit
  // character goes through as it is, and 0xA0 to 0xFF become two UTF-8 bytes.
  std::string Text;
  for (std::size_t i = 0; i < Count; ++i) {
    const std::uint8_t B = Bytes[i];
    if (B < 0x20 || (B >= 0x7F && B < 0xA0)) {
      // Four characters and the terminating zero: 0x1B gives \x1B.
      char Escape[5];
      std::snprintf(Escape, sizeof Escape, "\\x%02X", B);
      Text += Escape;
    } else if (B < 0x80) {
      Text += static_cast<char>(B);
    } else {
      // The top two bits go into the lead byte and the low six into the continuation byte, so 0xE9
      // comes out as 0xC3 0xA9.
      Text += static_cast<char>(0xC0 | (B >> 6));
      Text += static_cast<char>(0x80 | (B & 0x3F));
    }
  }
  return Text;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fputs("usage: zarno-fwu-inspect PACKAGE\n", stderr);
    return 2;
  }
  InitCRC32Table();
  TMemoryStream BinFile;
  try {
    TFileStream File(argv[1]);
    const std::int64_t Size = File.Size();
    std::printf("File:          %s\nFile size:     %lld bytes\n", File.FullName().c_str(),
                static_cast<long long>(Size));
    // A file that cannot be opened and one that cannot be decrypted both end in the handler below,
    // with a verdict on stdout and status 1, before anything looks into BinFile.
    DecryptPackage(File, Size, BinFile, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
  } catch (const std::exception& Error) {
    std::printf("Verdict:       refused: %s\n", Error.what());
    return 1;
  }

  const std::uint8_t* Plain = BinFile.Data();
  // Body counts the payload, its 4-byte checksum and the 4-byte footer tag. With the 32-byte
  // trailer, a plain text of 1000 bytes has a Body of 968 and a payload of 960.
  const std::int64_t Body = BinFile.Size() - PackageTrailerSize;
  const std::uint8_t* Trailer = Plain + Body;
  const std::uint8_t Kind = Trailer[PackageVersionTextSize];
  const std::uint8_t Variant = Trailer[PackageVersionTextSize + 1];
  std::size_t VersionLength = 0;
  // A version text that fills its field has no zero byte behind it, so the bound must stop the
  // count before it runs into the kind byte.
  while (VersionLength < PackageVersionTextSize && Trailer[VersionLength] != 0)
    ++VersionLength;
  const char* TypeText = PackageTypeText(Kind, Variant);

  std::printf("Body size:     %lld bytes\n", static_cast<long long>(Body));
  // Checksum and footer tag take 8 bytes; a shorter body has no payload size to show.
  if (Body >= 8)
    std::printf("Payload size:  %lld bytes\n", static_cast<long long>(Body - 8));
  std::printf("Footer tag:    \"%s\"\n", Printable(Plain + Body - 4, 4).c_str());
  std::printf("Kind, variant: %u, %u (%s)\n", Kind, Variant, TypeText ? TypeText : "invalid type");
  std::printf("Version text:  \"%s\"\n", Printable(Trailer, VersionLength).c_str());
  // The range takes in the stored checksum but not the footer tag: a CRC run over data and its own
  // big-endian checksum comes to 0 when the two agree.
  std::printf("Checksum:      %s\n", CalcCRC32(Plain, Body - 4) == 0 ? "ok" : "mismatch");
  // The verdict comes last, so that a package refused here has already had its fields printed.
  try {
    const TPackageInfo Info = CheckPackage(BinFile);
    std::printf("Verdict:       loads as %s\n", Info.TypeText.c_str());
    return 0;
  } catch (const std::exception& Error) {
    std::printf("Verdict:       refused: %s\n", Error.what());
    return 1;
  }
}
