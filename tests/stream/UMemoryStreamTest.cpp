// The memory stream's writes in place and reads in place: after either,
// the stream is exactly what Write and Read would have made of it.
#include "stream/UMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Content(const TMemoryStream& Stream) { return {Stream.Data(), Stream.Data() + Stream.Size()}; }

TBytes Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

struct TInPlaceCase {
  const char* Name;
  std::int64_t Position;  // before the write, in a stream holding "abcdef"
  std::int64_t Room;      // asked of TWriteInPlace
  std::string Fill;       // written into the room, then committed
  TBytes Content;         // the stream afterwards
  std::int64_t PositionAfter;
};

const TBytes Abcdef = Bytes("abcdef");

const TInPlaceCase InPlaceCases[] = {
    {"AppendWholeRoom", 6, 3, "XYZ", Bytes("abcdefXYZ"), 9},
    {"AppendPartOfRoom", 6, 8, "XY", Bytes("abcdefXY"), 8},
    {"InsideTheContent", 1, 2, "XY", Bytes("aXYdef"), 3},
    {"OverTheEnd", 4, 4, "XYZ", Bytes("abcdXYZ"), 7},
    {"OverTheEndCommittingLess", 4, 4, "X", Bytes("abcdXf"), 5},
    // A write past the end leaves zeros before it, as Write does.
    {"PastTheEnd", 8, 2, "XY", TBytes{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'X', 'Y'}, 10},
    {"NothingCommitted", 6, 4096, "", Abcdef, 6},
    {"NothingCommittedPastTheEnd", 9, 4, "", Abcdef, 9},
};

void PrintTo(const TInPlaceCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MemoryStreamInPlaceWrite : public testing::TestWithParam<TInPlaceCase> {};

TEST_P(MemoryStreamInPlaceWrite, EndsAsWriteWouldHave)
{
  const TInPlaceCase& Case = GetParam();
  TMemoryStream Stream, ByWrite;
  for (TMemoryStream* S : {&Stream, &ByWrite}) {
    S->Write(Abcdef.data(), 6);
    S->SetPosition(Case.Position);
  }
  {
    TMemoryStream::TWriteInPlace Place(Stream, Case.Room);
    std::memcpy(Place.Data(), Case.Fill.data(), Case.Fill.size());
    Place.Commit(static_cast<std::int64_t>(Case.Fill.size()));
  }
  ByWrite.Write(Case.Fill.data(), static_cast<std::int64_t>(Case.Fill.size()));

  EXPECT_EQ(Content(Stream), Case.Content);
  EXPECT_EQ(Stream.Position(), Case.PositionAfter);
  EXPECT_EQ(Content(ByWrite), Case.Content);
  EXPECT_EQ(ByWrite.Position(), Case.PositionAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryStreamInPlaceWrite, testing::ValuesIn(InPlaceCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MemoryStream, InPlaceWriteLeftByAnErrorLeavesSizeAndPosition)
{
  TMemoryStream Stream;
  Stream.Write(Abcdef.data(), 6);
  try {
    TMemoryStream::TWriteInPlace Place(Stream, 8192);
    Place.Data()[0] = 'X';
    throw std::runtime_error("read failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Content(Stream), Abcdef);
  EXPECT_EQ(Stream.Position(), 6);
}

TEST(MemoryStream, ReadInPlaceHandsOutTheBytesWhereTheyLie)
{
  TMemoryStream Stream;
  Stream.Write(Abcdef.data(), 6);
  Stream.SetPosition(2);
  const auto Lent = Stream.ReadInPlace(3);
  ASSERT_TRUE(Lent.has_value());
  EXPECT_EQ(Lent->data(), Stream.Data() + 2);
  EXPECT_EQ(TBytes(Lent->begin(), Lent->end()), Bytes("cde"));
  EXPECT_EQ(Stream.Position(), 5);
  EXPECT_EQ(Stream.ReadInPlace(3)->size(), 1u);  // fewer at the end
  EXPECT_EQ(Stream.ReadInPlace(3)->size(), 0u);
  EXPECT_EQ(Stream.Position(), 6);
}

// Room large enough for the operating system's large-page hint: the
// content stays, and writes up to the reserved size do not move it.
TEST(MemoryStream, ReserveKeepsTheContentAndItsPlace)
{
  const std::int64_t Initial = 1 << 20, Reserved = 8 << 20;
  TBytes Data(static_cast<std::size_t>(Initial));
  for (std::size_t i = 0; i < Data.size(); ++i)
    Data[i] = static_cast<std::uint8_t>(i * 7);
  TMemoryStream Stream;
  Stream.Write(Data.data(), Initial);
  Stream.Reserve(Reserved);
  EXPECT_EQ(Content(Stream), Data);
  const std::uint8_t* Where = Stream.Data();
  const TBytes Rest(static_cast<std::size_t>(Reserved - Initial), 0x5A);
  Stream.Write(Rest.data(), std::ssize(Rest));
  EXPECT_EQ(Stream.Data(), Where);
  EXPECT_EQ(Stream.Size(), Reserved);
  EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Stream.Data()));
  EXPECT_TRUE(std::equal(Rest.begin(), Rest.end(), Stream.Data() + Initial));
}

}  // namespace
