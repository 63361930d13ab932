// The one reading of a device address text, as the version query and the
// upload both use it.
#include "net/UDeviceAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// A row sets at most one of Address and Error. With neither set, as for "1.2.3.ff", the text must
// come back as a host name: no octets and no exception. A row with an Error leaves Address empty,
// and the test does not look at it once the refusal is caught.
struct TAddressCase {
  const char* Text;
  std::optional<std::string> Address;  // dotted decimal; empty: a host name or refused
  const char* Error;                   // the refusal's text; nullptr: not refused
};

// GoogleTest finds this by argument-dependent look-up, so it has to stay in the namespace of
// TAddressCase. Failure messages then show the quoted text in place of the struct's raw bytes.
void PrintTo(const TAddressCase& C, std::ostream* Os) { *Os << '"' << C.Text << '"'; }

// Holds no state: the row is the whole input, and both instantiations below run the same body over
// their rows. The plain TEST further down shares the suite's name but does not use this class.
class DeviceAddress : public ::testing::TestWithParam<TAddressCase> {};

TEST_P(DeviceAddress, FourDecimalNumbersOrAHostNameAnyOtherNumberIsRefused)
{
  const TAddressCase& C = GetParam();
  try {
    const std::optional<TIPv4Octets> Octets = ParseDeviceAddress(C.Text);
    // Reached when the parse returned, so a row that expects a refusal fails here instead of
    // passing unnoticed.
    EXPECT_EQ(C.Error, nullptr) << "not refused";
    EXPECT_EQ(Octets ? std::optional(AddressText(*Octets)) : std::nullopt, C.Address);
  } catch (const EDeviceAddressError& E) {
    // An unexpected refusal ends the test here with its own text, since the row has none to
    // compare with.
    ASSERT_NE(C.Error, nullptr) << E.what();
    EXPECT_STREQ(E.what(), C.Error);
  }
}

// The messages also pin which complaint wins. "2130706433" is one group, yet it is refused for its
// range and not for the count; "1.2.3.4." has a fifth, empty group and is refused for the empty
// box. The count is named when the groups present are in range, as in "1.2.3". An empty box does
// not refuse a text that ends like a name: "192.168..20.invalid" goes to the look-up.
INSTANTIATE_TEST_SUITE_P(
    Texts, DeviceAddress,
    ::testing::Values(
        TAddressCase{"192.168.1.20", "192.168.1.20", nullptr},
        TAddressCase{"0.0.0.0", "0.0.0.0", nullptr},
        TAddressCase{"255.255.255.255", "255.255.255.255", nullptr},
        // Leading zeros are decimal, never octal: "010" is 10, not 8.
        TAddressCase{"010.001.000.9", "10.1.0.9", nullptr},
        TAddressCase{"127.0.0.010", "127.0.0.10", nullptr},
        TAddressCase{"0000000000000000000001.2.3.4", "1.2.3.4", nullptr},
        TAddressCase{"127.0.0.256", std::nullopt,
                     "\"127.0.0.256\" is not a device address: each box takes a number from 0 to 255."},
        // Octal would read 0300 as 192.
        TAddressCase{"127.0.0.0300", std::nullopt,
                     "\"127.0.0.0300\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"99999999999999999999.1.1.1", std::nullopt,
                     "\"99999999999999999999.1.1.1\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"192.168..20", std::nullopt,
                     "\"192.168..20\" is not a device address: a box is empty; each box takes a number from 0 to 255."},
        TAddressCase{"...", std::nullopt,
                     "\"...\" is not a device address: a box is empty; each box takes a number from 0 to 255."},
        TAddressCase{"1.2.3.4.", std::nullopt,
                     "\"1.2.3.4.\" is not a device address: a box is empty; each box takes a number from 0 to 255."},
        TAddressCase{"1.2.3", std::nullopt,
                     "\"1.2.3\" is not a device address: it takes four numbers from 0 to 255, joined by dots."},
        TAddressCase{"1.2.3.4.5", std::nullopt,
                     "\"1.2.3.4.5\" is not a device address: it takes four numbers from 0 to 255, joined by dots."},
        TAddressCase{"2130706433", std::nullopt,
                     "\"2130706433\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"", std::nullopt, "No device address given: it takes four numbers from 0 to 255."},
        // Anything else is a name for the system's look-up.
        TAddressCase{"device.local", std::nullopt, nullptr},
        TAddressCase{"zarno-17.rack4.site.", std::nullopt, nullptr},
        TAddressCase{"localhost", std::nullopt, nullptr},
        TAddressCase{"192.168..20.invalid", std::nullopt, nullptr},
        TAddressCase{"1.2.3.ff", std::nullopt, nullptr},         // hexadecimal only after "0x"
        TAddressCase{"10.0.0.1x", std::nullopt, nullptr},        // no number a look-up reads
        TAddressCase{"device 10.0.0.1", std::nullopt, nullptr},  // a look-up stops at the blank
        TAddressCase{"00x1", std::nullopt, nullptr}));

// What a system's look-up reads as an address although the boxes would not
// make it: each is refused, never looked up, so that one device cannot go by
// two texts.
INSTANTIATE_TEST_SUITE_P(
    NumbersALookUpReads, DeviceAddress,
    ::testing::Values(
        TAddressCase{"0x7f.0.0.111", std::nullopt,
                     "\"0x7f.0.0.111\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"0X7F.0.0.0X6F", std::nullopt,
                     "\"0X7F.0.0.0X6F\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"127.0.0.0x6f", std::nullopt,
                     "\"127.0.0.0x6f\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"0x7f00006f", std::nullopt,
                     "\"0x7f00006f\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"0x", std::nullopt, "\"0x\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"127.1", std::nullopt,
                     "\"127.1\" is not a device address: it takes four numbers from 0 to 255, joined by dots."},
        TAddressCase{"0x7f.1", std::nullopt,
                     "\"0x7f.1\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"0x7f.0.0.1.", std::nullopt,
                     "\"0x7f.0.0.1.\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{" 1.2.3.4", std::nullopt,
                     "\" 1.2.3.4\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"1.2.3.4 ", std::nullopt,
                     "\"1.2.3.4 \" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"127.0.0.1 device.site", std::nullopt,
                     "\"127.0.0.1 device.site\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"+1.2.3.4", std::nullopt,
                     "\"+1.2.3.4\" is not a device address: each box takes a number from 0 to 255."},
        TAddressCase{"rack4.17", std::nullopt,
                     "\"rack4.17\" is not a device address: each box takes a number from 0 to 255."}));

// A typed text (command line, hosts file, report) takes no leading zero: other
// tools read "0177" as octal 127. The window's boxes keep the decimal reading
// above.
TEST(DeviceAddress, ATypedTextWithALeadingZeroIsRefused)
{
  const auto Why = [](const char* Text, const char* Group) {
    return std::string("\"") + Text + "\" is not a device address: the group \"" + Group +
           "\" has a leading zero, which other tools read as octal; write the number without it.";
  };
  // Group is the exact run of digits the message must quote, zeros included.
  struct TCase {
    const char* Text;
    const char* Group;  // nullptr: taken
  };
  for (const TCase& Case : {TCase{"0177.0.0.1", "0177"}, TCase{"127.0.0.010", "010"}, TCase{"10.00.0.1", "00"},
                            TCase{"127.0.0.0300", "0300"}, TCase{"0.0.0.0", nullptr},
                            TCase{"127.0.10.100", nullptr}}) {
    // The rows share one test body, so this names the failing text in the output.
    SCOPED_TRACE(Case.Text);
    try {
      const std::optional<TIPv4Octets> Octets = ParseDeviceAddress(Case.Text, TLeadingZeros::Refused);
      EXPECT_EQ(Case.Group, nullptr) << "taken";
      // With leading zeros refused, a taken text is already in the form AddressText writes, so it
      // must come back unchanged.
      EXPECT_EQ(AddressText(*Octets), Case.Text);
    } catch (const EDeviceAddressError& E) {
      // Has to stop before the next line: Why would build a string from a null Group.
      ASSERT_NE(Case.Group, nullptr) << E.what();
      // Why returns a std::string, so this compares the characters and not two pointers.
      EXPECT_EQ(E.what(), Why(Case.Text, Case.Group));
    }
  }
}

// Covers the smallest and largest octet, and checks the formatter by itself because the parsing
// tests above compare through it.
TEST(AddressText, FourNumbersWithoutLeadingZeros)
{
  EXPECT_EQ(AddressText({192, 168, 1, 20}), "192.168.1.20");
  EXPECT_EQ(AddressText({0, 0, 0, 0}), "0.0.0.0");
  EXPECT_EQ(AddressText({255, 255, 255, 255}), "255.255.255.255");
}

}  // namespace
