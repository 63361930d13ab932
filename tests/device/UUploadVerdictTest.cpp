// The device's verdict on a received image, and the simulator's command line.
#include "tools/UPackageMaker.h"
#include "device/USimulatorOptions.h"
#include "device/UUploadVerdict.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the updater sends: payload, its big-endian checksum, footer tag.
Bytes Body(const char* Tag, std::uint8_t Kind = 0, std::size_t PayloadSize = 300)
{
  // The factor 7 is odd, so the byte values run through all 256 before they repeat and
  // neighbouring bytes differ. With the default size the payload takes offsets 0 to 299, and the
  // checksum starts at 300.
  Bytes Payload(PayloadSize);
  for (std::size_t I = 0; I < PayloadSize; ++I)
    Payload[I] = static_cast<std::uint8_t>(I * 7 + 1);
  return MakePackageBody({Payload, Kind, 0, "v", Tag});
}

// Image is a copy, so the caller's bytes stay as they were. The XOR changes exactly one bit, so
// the byte is certain to differ; At must lie inside the image.
Bytes Flipped(Bytes Image, std::size_t At)
{
  Image[At] ^= 0x10;
  return Image;
}

// Keeps the first Size bytes. Cutting the default body to 150 loses half the payload, the checksum
// and the tag.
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
  // Several cases are wrong in two ways and so fix the order of the checks. The "CCOP" body
  // flipped at 302 is also the wrong tag for zarno.bin, and the cut image has no tag left, yet
  // both must report the checksum. The last two carry a sound body, so only the name can refuse
  // them, and ZARNO.BIN shows that the name is compared with regard to case.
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
  // The quote is printable but still expected as \x22, since the verdict puts the tag between
  // quotes. The zero byte checks that the tag is not cut short as a C string would be.
  const Bytes Tag{'A', 0x00, '"', 0xFF};
  std::copy(Tag.begin(), Tag.end(), Image.end() - 4);  // the tag is outside the checksum
  EXPECT_EQ(UploadVerdict("zarno.bin", Image), "bad: footer tag \"A\\x00\\x22\\xFF\", zarno.bin wants \"AAPP\"");
}

// The values include edges a parser could mistake for "not given": UDP port 0 and co-processor
// version 0. The 10 in "1.2.10" needs parts read as numbers, not single digits.
TEST(SimulatorOptions, TakesEverySetting)
{
  const TSimulatorOptions O = ParseSimulatorOptions({"--address", "127.0.0.1", "--udp-port", "0", "--ftp-port", "2121",
                                                     "--store", "up", "--main", "1.2.10", "--cop", "0", "--old-reply",
                                                     "--repeat", "14", "--ready-file", "r"});
  EXPECT_EQ(O.UdpPort, 0);
  EXPECT_EQ(O.FtpPort, 2121);
  EXPECT_EQ(O.StoreFolder, "up");
  EXPECT_EQ((std::vector<int>{O.Main[0], O.Main[1], O.Main[2], O.Cop}), (std::vector<int>{1, 2, 10, 0}));
  EXPECT_TRUE(O.OldReply);
  EXPECT_EQ(O.Misbehaviour, TVersionMisbehaviour::Repeat);
  EXPECT_EQ(O.RepeatCount, 14);
  EXPECT_EQ(O.ReadyFile, "r");
  const TSimulatorOptions D = ParseSimulatorOptions({});
  EXPECT_EQ(D.UdpPort, 7000);
  EXPECT_EQ(D.FtpPort, 21);
  EXPECT_EQ(D.Misbehaviour, TVersionMisbehaviour::None);
}

TEST(SimulatorOptions, RefusesAMistakeWithItsReason)
{
  struct TCase {
    std::vector<std::string> Arguments;
    const char* Reason;
  };
  // Values just past a limit, such as 256 and -1, sit beside errors of form. "1.2" fails as a
  // version because it has two parts, while "1.2.x" has three and fails on its last part alone.
  const TCase Cases[] = {
      {{"--cop", "256"}, "--cop takes a number from 0 to 255, not \"256\""},
      {{"--ftp-port", "-1"}, "--ftp-port takes a number from 0 to 65535, not \"-1\""},
      {{"--udp-port", "70000"}, "--udp-port takes a number from 0 to 65535, not \"70000\""},
      {{"--main", "1.2"}, "--main takes a version of the form 2.1.0, not \"1.2\""},
      {{"--main", "1.2.x"}, "each part of --main takes a number from 0 to 255, not \"x\""},
      {{"--address", "localhost"}, "--address takes an IPv4 address such as 127.0.0.1, not \"localhost\""},
      {{"--repeat"}, "--repeat needs a value"},
      {{"--silent", "--skip"}, "--silent, --repeat and --skip exclude one another"},
      {{"--port", "21"}, "unknown option \"--port\""},
  };
  for (const TCase& Case : Cases) {
    try {
      ParseSimulatorOptions(Case.Arguments);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run; an exception of another type would leave the loop and fail the test.
      ADD_FAILURE() << Case.Reason;
    } catch (const std::invalid_argument& Error) {
      EXPECT_STREQ(Error.what(), Case.Reason);
    }
  }
}

}  // namespace
