// The file stream's read-ahead window: whatever the sizes and places of the
// reads, copied or in place, they deliver exactly the file's bytes. And its
// pieces handed out where the system holds them: the file's bytes, or false
// when they cannot be had so, also when the file is cut while they are read.
#include "stream/UFileStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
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

// A file of random bytes in the tests' folder, removed at the end.
class TRandomFile {
public:
  TRandomFile(std::size_t Size, const char* Name)
      : Path(testing::TempDir() + "zarno-" + Name + "-" + std::to_string(::getpid()) + ".bin"), Bytes(Size)
  {
    std::mt19937 Generator(9);
    for (auto& B : Bytes)
      B = static_cast<std::uint8_t>(Generator());
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::ssize(Bytes));
  }
  ~TRandomFile() { std::filesystem::remove(Path); }

  const std::string Path;
  TBytes Bytes;
};

constexpr std::int64_t Unit = TFileStream::MapUnit;

struct TPiece {
  const char* What;
  std::int64_t Offset;
  std::int64_t Count;
  bool Handed;  // on a system that maps files
};

// In a file of 40 units and 5 bytes.
const TPiece Pieces[] = {
    {"WholeFile", 0, 40 * Unit + 5, true},
    {"FromAUnitToTheEnd", 3 * Unit, 37 * Unit + 5, true},
    {"InTheMiddle", Unit, 2 * Unit + 17, true},
    {"NotAtAUnit", 100, Unit, false},
    {"Nothing", 0, 0, false},
    {"PastTheEnd", 39 * Unit, 3 * Unit, false},
};

TEST(FileStream, UseInPlaceHandsOutTheFilesBytesOrFalse)
{
  const TRandomFile File(40 * Unit + 5, "file-stream-pieces");
  TFileStream Stream(File.Path);
  Stream.SetPosition(7);
  for (const TPiece& P : Pieces) {
    SCOPED_TRACE(P.What);
    // Room made beforehand: a use that is stopped must leave nothing to
    // clean up.
    TBytes Got(static_cast<std::size_t>(P.Count));
    const bool Handed = Stream.UseInPlace(P.Offset, P.Count, [&](std::span<const std::uint8_t> Bytes) {
      std::copy(Bytes.begin(), Bytes.end(), Got.begin());  // reads every byte, past the end too
    });
#ifdef _WIN32
    EXPECT_FALSE(Handed);  // the stream reads there
#else
    EXPECT_EQ(Handed, P.Handed);
    if (Handed)
      EXPECT_TRUE(std::equal(Got.begin(), Got.end(), File.Bytes.begin() + P.Offset));
#endif
    EXPECT_EQ(Stream.Position(), 7);
  }
}

#ifndef _WIN32
// The file cut short while its piece is read: the read of a byte past the
// new end stops the use, the stream says so, and reads then meet the end.
TEST(FileStream, UseInPlaceStopsWhenTheFileIsCutMeanwhile)
{
  const TRandomFile File(16 * Unit, "file-stream-cut");
  TFileStream Stream(File.Path);
  bool Cut = false, ReadOn = false;
  const bool Handed = Stream.UseInPlace(0, 16 * Unit, [&](std::span<const std::uint8_t> Bytes) {
    std::filesystem::resize_file(File.Path, Unit);
    Cut = true;
    const volatile std::uint8_t* Far = Bytes.data() + 8 * Unit;
    (void)*Far;
    ReadOn = true;
  });
  EXPECT_FALSE(Handed);
  EXPECT_TRUE(Cut);
  EXPECT_FALSE(ReadOn);
  TBytes Rest(static_cast<std::size_t>(2 * Unit));
  Stream.SetPosition(Unit / 2);
  EXPECT_EQ(Stream.Read(Rest.data(), 2 * Unit), Unit / 2);
}
#endif

}  // namespace
