/*
 * Judges an uploaded image by its remote name and its bytes, and returns either "good" or "bad: "
 * with the first reason found. TDeviceSimulator compares the result with "good" exactly, so that
 * word must not change alone.
 */
#include "simulator/UUploadVerdict.h"

#include "package/UPackageLayout.h"
#include "package/UPackageLoader.h"
#include "package/UPackageType.h"

#include <cstdio>
#include <cstring>

namespace {

// The tag as it came, unprintable bytes as \xNN, so that one line shows it.
std::string Shown(std::span<const std::uint8_t> Tag)
{
  std::string Text = "\"";
  for (const std::uint8_t Byte : Tag) {
    // Quote and backslash are escaped as well, so the quoted text can be read in one way only.
    if (Byte >= 0x20 && Byte < 0x7F && Byte != '"' && Byte != '\\') {
      Text += static_cast<char>(Byte);
    } else {
      // Room for the backslash, the x, two hex digits and the closing zero: byte 0x0A becomes
      // \x0A.
      char Escape[5];
      std::snprintf(Escape, sizeof Escape, "\\x%02X", Byte);
      Text += Escape;
    }
  }
  return Text + "\"";
}

}  // namespace

std::string UploadVerdict(const std::string& RemoteName, std::span<const std::uint8_t> Image)
{
  const TPackageType* Type = FindPackageTypeByRemoteName(RemoteName);
  if (Type == nullptr)
    return "bad: not a firmware file name";
  const auto Size = static_cast<std::int64_t>(Image.size());
  // Must come before Image.last below, which needs at least that many bytes.
  if (Size < PackageFooterTagSize)
    return "bad: shorter than a footer tag";
  if (Size >= PackageSizeLimit)
    return "bad: 2 GiB or larger";  // no package holds that much
  const std::span<const std::uint8_t> Tag = Image.last(PackageFooterTagSize);
  // Checked before the tag, so an image that fails both is reported as a checksum mismatch.
  if (!PackageChecksumHolds(Image.data(), Size))
    return "bad: checksum mismatch";
  if (std::memcmp(Tag.data(), Type->FooterTag, Tag.size()) != 0)
    return "bad: footer tag " + Shown(Tag) + ", " + RemoteName + " wants \"" + Type->FooterTag + "\"";
  return "good";
}
