// The ranges a scan takes: the forms, the addresses each holds, the limit.
#include "net/UAddressRange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

// The parse result is dereferenced unchecked, so Text must be a valid address.
std::uint32_t Ip(const char* Text) { return AddressNumber(*ParseDeviceAddress(Text)); }

struct TGoodRange {
  const char* Text;
  const char* First;
  const char* Last;
  const char* Shown;
};

class AddressRangeGood : public testing::TestWithParam<TGoodRange> {};

TEST_P(AddressRangeGood, HoldsExactlyItsAddresses)
{
  const TGoodRange& Case = GetParam();
  const TAddressRange Range = ParseAddressRange(Case.Text);
  EXPECT_EQ(Range.First, Ip(Case.First));
  EXPECT_EQ(Range.Last, Ip(Case.Last));
  EXPECT_EQ(Range.Text, Case.Shown);
}

// The /30 shows the rule at its smallest: it spans .8 to .11 and keeps .9 and .10. The tests are
// named by index because dots and slashes are not allowed in test names.
INSTANTIATE_TEST_SUITE_P(
    Forms, AddressRangeGood,
    testing::Values(TGoodRange{"127.0.0.5", "127.0.0.5", "127.0.0.5", "127.0.0.5"},
                    // A network leaves out its own address and its broadcast.
                    TGoodRange{"127.0.9.0/24", "127.0.9.1", "127.0.9.254", "127.0.9.0/24"},
                    TGoodRange{"127.0.9.77/24", "127.0.9.1", "127.0.9.254", "127.0.9.0/24"},
                    TGoodRange{"127.0.0.0/16", "127.0.0.1", "127.0.255.254", "127.0.0.0/16"},
                    TGoodRange{"127.0.0.8/30", "127.0.0.9", "127.0.0.10", "127.0.0.8/30"},
                    // /31 and /32 have no such addresses: both are hosts.
                    TGoodRange{"127.0.0.8/31", "127.0.0.8", "127.0.0.9", "127.0.0.8/31"},
                    TGoodRange{"127.0.0.8/32", "127.0.0.8", "127.0.0.8", "127.0.0.8/32"},
                    // A run in the last group keeps both ends.
                    TGoodRange{"127.0.0.0-255", "127.0.0.0", "127.0.0.255", "127.0.0.0-255"},
                    TGoodRange{"127.0.0.20-20", "127.0.0.20", "127.0.0.20", "127.0.0.20-20"}),
    [](const auto& Info) { return "Case" + std::to_string(Info.index); });

// Why is a fragment of the message, enough to tell which rule refused the text.
struct TBadRange {
  const char* Text;
  const char* Why;
};

class AddressRangeBad : public testing::TestWithParam<TBadRange> {};

TEST_P(AddressRangeBad, IsRefusedNamingTheTextAndWhy)
{
  const TBadRange& Case = GetParam();
  try {
    ParseAddressRange(Case.Text);
    // Reached only if the parser accepted the text; it fails this case and leaves the test.
    FAIL() << Case.Text << " was taken";
  } catch (const EAddressRangeError& Error) {
    // The message must quote the text exactly as given, stray spaces included, so that a user with
    // several ranges can tell which one is wrong.
    EXPECT_THAT(Error.what(), HasSubstr(std::string("range \"") + Case.Text + "\": "));
    EXPECT_THAT(Error.what(), HasSubstr(Case.Why));
  }
}

// Prefixes 0, 8 and 15 are well formed but too wide, so they get the size limit as their reason,
// while 33, an empty prefix, "2x" and "-24" get the permitted span. After a dash only a last group
// may follow, which is why a full second address is refused. The leading zero is tested in the
// address, before a dash, after a dash and before a prefix.
INSTANTIATE_TEST_SUITE_P(
    Forms, AddressRangeBad,
    testing::Values(TBadRange{"", "no address"}, TBadRange{"localhost", "no address"},
                    TBadRange{"127.0.0", "no address"}, TBadRange{"127.0.0.256", "no address"},
                    TBadRange{"127.1", "no address"}, TBadRange{"0x7f.0.0.1", "no address"},
                    TBadRange{" 127.0.0.1", "no address"}, TBadRange{"127.0.0.1 ", "no address"},
                    TBadRange{"127.0.0.0/15", "at most a /16"}, TBadRange{"127.0.0.0/8", "at most a /16"},
                    TBadRange{"127.0.0.0/0", "at most a /16"}, TBadRange{"127.0.0.0/33", "from 16 to 32"},
                    TBadRange{"127.0.0.0/", "from 16 to 32"}, TBadRange{"127.0.0.0/2x", "from 16 to 32"},
                    TBadRange{"127.0.0.0/-24", "from 16 to 32"}, TBadRange{"localhost/24", "no address"},
                    TBadRange{"127.0.0.9-3", "below the first"}, TBadRange{"127.0.0.9-256", "from 0 to 255"},
                    TBadRange{"127.0.0.9-", "from 0 to 255"}, TBadRange{"127.0.0.9-127.0.0.12", "from 0 to 255"},
                    TBadRange{"127.0.0-9", "no address"},
                    // Other tools read a leading zero as octal: "0177" is 127 to them.
                    TBadRange{"0177.0.0.1", "the group \"0177\" has a leading zero, which other tools read as octal"},
                    TBadRange{"127.000.0.5", "the group \"000\" has a leading zero"},
                    TBadRange{"127.0.0.010-20", "the group \"010\" has a leading zero"},
                    TBadRange{"127.0.0.1-010", "the group \"010\" has a leading zero"},
                    TBadRange{"010.0.0.0/24", "the group \"010\" has a leading zero"}),
    [](const auto& Info) { return "Case" + std::to_string(Info.index); });

// The four ranges hold 3 + 1 + 3 + 1 = 8 entries; .11, .12 and .5 each occur twice, which leaves
// five. The result is sorted by address, not by the order given: .5 comes first though it was
// named second.
TEST(AddressRange, AddressesOfOverlappingRangesComeOnceInOrder)
{
  const std::vector<std::uint32_t> Addresses = RangeAddresses(
      {ParseAddressRange("127.0.0.10-12"), ParseAddressRange("127.0.0.5"), ParseAddressRange("127.0.0.11-13"),
       ParseAddressRange("127.0.0.5")});
  EXPECT_EQ(Addresses, (std::vector<std::uint32_t>{Ip("127.0.0.5"), Ip("127.0.0.10"), Ip("127.0.0.11"),
                                                   Ip("127.0.0.12"), Ip("127.0.0.13")}));
}

// The limit applies to distinct addresses. The /24 lies inside the /16, so its 254 addresses add
// nothing; counted before duplicates are removed, the total would be 65534 + 1 + 1 + 254 = 65790
// and the ranges would be refused.
TEST(AddressRange, AScanTakesAtMostSixtyFiveThousandFiveHundredThirtySixAddresses)
{
  // A /16 holds 65534 after its two ends; the two ends named apart fill it.
  EXPECT_EQ(RangeAddresses({ParseAddressRange("127.0.0.0/16"), ParseAddressRange("127.0.0.0"),
                            ParseAddressRange("127.0.255.255"), ParseAddressRange("127.0.3.0/24")})
                .size(),
            65536u);
  try {
    // These two do not overlap, so the count in the message is 2 * 65534 = 131068.
    RangeAddresses({ParseAddressRange("127.0.0.0/16"), ParseAddressRange("127.1.0.0/16")});
    FAIL() << "two /16 were taken";
  } catch (const EAddressRangeError& Error) {
    EXPECT_THAT(Error.what(), HasSubstr("131068 addresses"));
  }
}

TEST(AddressRange, AnAdaptersNetworkIsItsSlashTwentyFour)
{
  const TAddressRange Range = NetworkRange({127, 0, 9, 1}, 24);
  EXPECT_EQ(Range.Text, "127.0.9.0/24");
  EXPECT_EQ(Range.First, Ip("127.0.9.1"));
  EXPECT_EQ(Range.Last, Ip("127.0.9.254"));
}

}  // namespace
