// The device's verdict on a received image.
#include "simulator/UUploadVerdict.h"
#include "package/UPackageWriter.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the updater sends: payload, its big-endian checksum, footer tag.
Bytes Body(const char* Tag, std::uint8_t Kind = 0, std::size_t PayloadSize = 300)
{
  Bytes Payload(PayloadSize);
  for (std::size_t I = 0; I < PayloadSize; ++I)
    Payload[I] = static_cast<std::uint8_t>(I * 7 + 1);
  return MakePackageBody({Payload, Kind, 0, "v", Tag});
}

Bytes Flipped(Bytes Image, std::size_t At)
{
  Image[At] ^= 0x10;
  return Image;
}

Bytes Cut(Bytes Image, std::size_t Size)
{
  Image.resize(Size);
  return Image;
}

TEST(UploadVerdict, ChecksTheChecksumThenTheFooterTagOfTheName)
{
  struct TCase {
    const char* Name;
    Bytes Image;
    std::string Verdict;
  };
  const TCase Cases[] = {
      {"zarno.bin", Body("AAPP"), "good"},
      {"zarnoBlack.bin", Body("AAPP"), "good"},
      {"image.cop", Body("CCOP", 1), "good"},
      {"imageBlack.cop", Body("CCOP", 1), "good"},
      {"zarno.bin", {'A', 'A', 'P', 'P'}, "good"},  // no payload: the checksum over nothing is 0
      {"zarno.bin", Body("CCOP", 1), "bad: footer tag \"CCOP\", zarno.bin wants \"AAPP\""},
      {"imageBlack.cop", Body("AAPP"), "bad: footer tag \"AAPP\", imageBlack.cop wants \"CCOP\""},
      {"zarno.bin", Flipped(Body("AAPP"), 17), "bad: checksum mismatch"},
      {"zarno.bin", Flipped(Body("CCOP", 1), 302), "bad: checksum mismatch"},  // a checksum byte: before the tag
      {"zarno.bin", Cut(Body("AAPP"), 150), "bad: checksum mismatch"},  // the end of an image lost
      {"zarno.bin", {'A', 'P', 'P'}, "bad: shorter than a footer tag"},
      {"zarno.bin", {}, "bad: shorter than a footer tag"},
      {"firmware.bin", Body("AAPP"), "bad: not a firmware file name"},
      {"ZARNO.BIN", Body("AAPP"), "bad: not a firmware file name"},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(UploadVerdict(Case.Name, Case.Image), Case.Verdict) << Case.Name << ", " << Case.Image.size() << " bytes";
}

TEST(UploadVerdict, ShowsAnUnprintableFooterTagByteByByte)
{
  Bytes Image = Body("AAPP");
  const Bytes Tag{'A', 0x00, '"', 0xFF};
  std::copy(Tag.begin(), Tag.end(), Image.end() - 4);  // the tag is outside the checksum
  EXPECT_EQ(UploadVerdict("zarno.bin", Image), "bad: footer tag \"A\\x00\\x22\\xFF\", zarno.bin wants \"AAPP\"");
}

}  // namespace
