#include "simulator/UUploadVerdict.h"

#include "checksum/UZarnoCRC32.h"
#include "package/UPackageType.h"

#include <cstdio>
#include <cstring>

namespace {

// The tag as it came, unprintable bytes as \xNN, so that one line shows it.
std::string Shown(std::span<const std::uint8_t> Tag)
{
  std::string Text = "\"";
  for (const std::uint8_t Byte : Tag) {
    if (Byte >= 0x20 && Byte < 0x7F && Byte != '"' && Byte != '\\') {
      Text += static_cast<char>(Byte);
    } else {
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
  if (Image.size() < 4)
    return "bad: shorter than a footer tag";
  if (Image.size() >= (std::size_t{1} << 31))
    return "bad: 2 GiB or larger";  // no package holds that much
  const std::span<const std::uint8_t> Tag = Image.last(4);
  if (CalcCRC32(Image.data(), static_cast<std::int64_t>(Image.size() - 4)) != 0)
    return "bad: checksum mismatch";
  if (std::memcmp(Tag.data(), Type->FooterTag, 4) != 0)
    return "bad: footer tag " + Shown(Tag) + ", " + RemoteName + " wants \"" + Type->FooterTag + "\"";
  return "good";
}
