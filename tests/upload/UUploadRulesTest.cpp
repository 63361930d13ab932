// The progress monitor's tick rule, driven by the read positions the chunked
// transfer produces.
#include "stream/UMemoryStream.h"
#include "upload/UFtpClient.h"
#include "upload/UProgressMonitor.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Every value a tick can show while the transfer takes an image of Size bytes
// chunk by chunk, and the position at which the monitor stops.
struct TSeen {
  std::set<int> Percents;
  std::int64_t StoppedAt = -1;
};

TSeen Watch(std::int64_t Size)
{
  TMemoryStream Image;
  Image.Write(std::vector<std::uint8_t>(static_cast<std::size_t>(Size)).data(), Size);
  Image.SetPosition(0);
  std::vector<std::uint8_t> Chunk(TFtpClient::ChunkSize);
  TSeen Seen;
  for (;;) {
    const TProgressTick Tick = ProgressTick(Image.Size(), Image.Position());
    Seen.Percents.insert(Tick.Percent);
    if (Tick.Stop) {
      Seen.StoppedAt = Image.Position();
      return Seen;
    }
    Image.Read(Chunk.data(), TFtpClient::ChunkSize);
  }
}

TEST(ProgressTick, ValuesTheChunkedTransferCanShow)
{
  const struct {
    std::int64_t Size;
    std::set<int> Percents;
  } Rows[] = {
      {100000, {0, 32, 65, 98, 100}},
      {32768, {0, 100}},
      {1, {0, 100}},
  };
  for (const auto& Row : Rows) {
    const TSeen Seen = Watch(Row.Size);
    EXPECT_EQ(Seen.Percents, Row.Percents) << Row.Size;
    EXPECT_EQ(Seen.StoppedAt, Row.Size) << "stops only once the whole image is taken";
  }
}

TEST(ProgressTick, SixtyFourBitArithmeticAndNoDivisionByZero)
{
  const std::int64_t FiveGiB = 5LL << 30;  // P * 100 passes 32 bits
  EXPECT_EQ(ProgressTick(FiveGiB, FiveGiB / 5 * 2).Percent, 40);
  EXPECT_FALSE(ProgressTick(FiveGiB, FiveGiB - 1).Stop);
  EXPECT_EQ(ProgressTick(FiveGiB, FiveGiB - 1).Percent, 99);
  const TProgressTick Empty = ProgressTick(0, 0);
  EXPECT_EQ(Empty.Percent, 100);
  EXPECT_TRUE(Empty.Stop);
}

}  // namespace
