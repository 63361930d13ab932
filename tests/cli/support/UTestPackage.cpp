/*
 * Builds a package file from generated payload bytes and returns its path with the body expected
 * on a device, both made from one content so that they agree. The byte helpers write files and
 * read them back whole.
 */
#include "tests/cli/support/UTestPackage.h"

#include "package/UPackageWriter.h"

#include <ZarnoBuildSettings.h>

#include <fstream>
#include <iterator>

TTestPackage WriteTestPackage(const std::filesystem::path& Path, std::size_t Size, std::uint8_t Kind,
                              std::uint8_t Variant, const std::string& VersionText)
{
  TPackageContent Content;
  Content.Payload.resize(Size);
  // Seeded by Size alone, so equal sizes give equal payloads in every run; the arithmetic wraps at
  // 32 bits.
  std::uint32_t State = static_cast<std::uint32_t>(Size) * 2654435761u + 1;
  for (auto& Byte : Content.Payload) {
    State = State * 1664525 + 1013904223;
    Byte = static_cast<std::uint8_t>(State >> 24);
  }
  Content.Kind = Kind;
  Content.Variant = Variant;
  Content.VersionText = VersionText;
  WriteBytes(Path, MakePackage(Content, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV));
  return {Path, MakePackageBody(Content)};
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& Path)
{
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes)
{
  // The temporary stream closes at the end of the statement, so the file can be read right after.
  std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                              static_cast<std::streamsize>(Bytes.size()));
}
