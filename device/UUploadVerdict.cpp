/*
 * Judges a received image by its remote name and its bytes. UploadVerdict looks the name up in the
 * DeviceFiles table, then checks size, checksum and footer tag in turn and reports the first that
 * fails. Shown makes a wrong tag printable for that message.
 */
#include "device/UUploadVerdict.h"

#include "package/UPackageType.h"
#include "package/UZarnoCRC32.h"
#include "upload/URemoteFileName.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The tag as it came, unprintable bytes as \xNN, so that one line shows it.
std::string Shown(std::span<const std::uint8_t> Tag)
{
  std::string Text = "\"";
  for (const std::uint8_t Byte : Tag) {
    // Quotes and backslashes are escaped too, so the text can be read only one way: a zero byte
    // shows as \x00, a quote as \x22.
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

const std::vector<TDeviceFile>& DeviceFiles()
{
  // Built on the first call and shared afterwards, so references to it stay valid.
  static const std::vector<TDeviceFile> Files = [] {
    std::vector<TDeviceFile> All;
    for (const std::uint8_t Kind : {PackageKindMain, PackageKindCop})
      for (const std::uint8_t Variant : {PackageVariantZarno, PackageVariantKRZ})
        All.push_back({*RemoteFileName(PackageTypeText(Kind, Variant)), PackageFooterTag(Kind)});
    return All;
  }();
  return Files;
}

std::string UploadVerdict(const std::string& RemoteName, std::span<const std::uint8_t> Image)
{
  const auto& Files = DeviceFiles();
  const auto File = std::find_if(Files.begin(), Files.end(), [&](const TDeviceFile& F) { return RemoteName == F.Name; });
  if (File == Files.end())
    return "bad: not a firmware file name";
  // Keeps last(4) and the size less 4 below from running past an image of 0 to 3 bytes.
  if (Image.size() < 4)
    return "bad: shorter than a footer tag";
  if (Image.size() >= (std::size_t{1} << 31))
    return "bad: 2 GiB or larger";  // no package holds that much
  const std::span<const std::uint8_t> Tag = Image.last(4);
  if (CalcCRC32(Image.data(), static_cast<std::int64_t>(Image.size() - 4)) != 0)
    return "bad: checksum mismatch";
  if (std::memcmp(Tag.data(), File->FooterTag.data(), 4) != 0)
    return "bad: footer tag " + Shown(Tag) + ", " + RemoteName + " wants \"" + File->FooterTag + "\"";
  return "good";
}
