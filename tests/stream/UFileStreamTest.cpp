// The file stream's read-ahead window: whatever the sizes and places of the
// reads, copied or in place, they deliver exactly the file's bytes.
#include "stream/UFileStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::int64_t Window = TFileStream::ReadAheadSize;

struct TRead {
  const char* What;
  std::int64_t Seek;  // position set before the read; -1: where the last one ended
  std::int64_t Count;
  bool InPlace;
};

// In a file of 2.5 windows and 123 bytes.
const TRead Reads[] = {
    {"FirstSmall", 0, 8192, true},
    {"CopiedFromTheSameWindow", -1, 100, false},
    {"StraddlesTheWindowEnd", Window - 8, 16, true},
    {"CopiedAcrossTheWindowEnd", Window - 4, 8, false},
    {"BackIntoAnEarlierWindow", 10, 1, true},
    {"LargerThanTheWindow", 100, Window + 5, false},
    {"WholeWindowInPlace", -1, Window, true},
    {"WholeWindowCopied", 3, Window, false},
    {"PastTheEndInPlace", 2 * Window + 100, 8192, true},
    {"PastTheEndCopied", 2 * Window + 100, 8192, false},
    {"AtTheEnd", -1, 10, true},
    {"BeyondTheEnd", 3 * Window, 10, false},
};

TEST(FileStream, EveryReadDeliversTheFilesBytes)
{
  TBytes File(static_cast<std::size_t>(2 * Window + Window / 2 + 123));
  std::mt19937 Generator(5);
  for (auto& B : File)
    B = static_cast<std::uint8_t>(Generator());
  const std::string Path = testing::TempDir() + "zarno-file-stream-" + std::to_string(::getpid()) + ".bin";
  std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(File.data()), std::ssize(File));

  {
    TFileStream Stream(Path);
    const auto Size = static_cast<std::int64_t>(File.size());
    for (const TRead& R : Reads) {
      SCOPED_TRACE(R.What);
      if (R.Seek >= 0)
        Stream.SetPosition(R.Seek);
      const std::int64_t From = Stream.Position();
      const std::int64_t Expected = std::clamp<std::int64_t>(Size - From, 0, R.Count);
      TBytes Got;
      if (R.InPlace) {
        const auto Lent = Stream.ReadInPlace(R.Count);
        ASSERT_TRUE(Lent.has_value());
        Got.assign(Lent->begin(), Lent->end());
      } else {
        Got.resize(static_cast<std::size_t>(R.Count));
        Got.resize(static_cast<std::size_t>(Stream.Read(Got.data(), R.Count)));
      }
      ASSERT_EQ(std::ssize(Got), Expected);
      EXPECT_TRUE(std::equal(Got.begin(), Got.end(), File.begin() + std::min(From, Size)));
      EXPECT_EQ(Stream.Position(), From + Expected);
    }
    // More than the window cannot be handed out in place; nothing is read.
    Stream.SetPosition(0);
    EXPECT_FALSE(Stream.ReadInPlace(Window + 1).has_value());
    EXPECT_EQ(Stream.Position(), 0);
  }
  std::filesystem::remove(Path);
}

}  // namespace
