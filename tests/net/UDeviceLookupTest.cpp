// A device address text to the one address every client uses: four numbers
// as they stand, a host name to the first address of its look-up.
#include "net/UDeviceLookup.h"

#include "tests/support/UNameTable.h"
#include "tests/version/ULookupFailure.h"

#include <gtest/gtest.h>

#include <asio.hpp>

#include <system_error>

namespace {

TEST(DeviceLookUp, FourNumbersAreTheAddressWithoutAnyLookUp)
{
  // The empty table knows no name, so the address below can come from nowhere but the text.
  TNameTable Names({});
  // "010" gives 10, so this path reads leading zeros as decimal and does not refuse them.
  EXPECT_EQ(LookUpDevice("010.0.0.7", Names.LookUp()), (TIPv4Octets{10, 0, 0, 7}));
  EXPECT_THROW(LookUpDevice("0x7f.0.0.1", Names.LookUp()), EDeviceAddressError);
  // Checked after both calls, so it shows that the refused text was not looked up either.
  EXPECT_TRUE(Names.Asked().empty());
}

TEST(DeviceLookUp, ANameIsTheFirstAddressItsLookUpGivesNeverAnother)
{
  // Two addresses in a set order: the result must be .71, the first.
  TNameTable Names({{"rack-7", {{127, 0, 0, 71}, {127, 0, 0, 72}}}});
  EXPECT_EQ(LookUpDevice("rack-7", Names.LookUp()), (TIPv4Octets{127, 0, 0, 71}));
  EXPECT_EQ(Names.Asked(), std::vector<std::string>{"rack-7"});
}

TEST(DeviceLookUp, ANameWithoutAnAddressOrUnknownRaisesTheSystemsError)
{
  // "empty" is known but has no addresses, "unknown" is not in the table; callers must see the
  // same error for both.
  TNameTable Names(TNameTable::TKnown{{"empty", {}}});
  for (const char* Name : {"empty", "unknown"}) {
    try {
      LookUpDevice(Name, Names.LookUp());
      ADD_FAILURE() << Name << ": no error";
    } catch (const std::system_error& Error) {
      EXPECT_EQ(Error.code(), asio::error::host_not_found) << Name;
    }
  }
}

TEST(DeviceLookUp, TheSystemsResolverGivesIPv4AddressesOnly)
{
  // Asks the machine's real resolver, so the test needs localhost to map to 127.0.0.1.
  const std::vector<TIPv4Octets> Addresses = SystemNameLookUp("localhost");
  ASSERT_FALSE(Addresses.empty());
  EXPECT_EQ(Addresses.front(), (TIPv4Octets{127, 0, 0, 1}));
  try {
    // The top-level domain "invalid" is reserved and does not resolve. The error's wording differs
    // between systems, hence the helper below.
    SystemNameLookUp("zarno-device.invalid");
    ADD_FAILURE() << "no error";
  } catch (const std::system_error& Error) {
    EXPECT_TRUE(IsLookupFailure(Error.what())) << Error.what();
  }
}

}  // namespace
