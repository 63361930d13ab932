// The package type table against the types written out here: each row found
// by its kind and variant and by its remote name, and nothing found for any
// other bytes or name.
#include "package/UPackageType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace {

TEST(PackageType, EachTypeByKindAndVariantAndByRemoteName)
{
  const struct {
    std::uint8_t Kind, Variant;
    std::string TypeText, FooterTag, RemoteName;
  } Rows[] = {
      {0, 0, "Zarno Main", "AAPP", "zarno.bin"},
      {0, 1, "KRZ Main", "AAPP", "zarnoBlack.bin"},
      {1, 0, "Zarno Cop", "CCOP", "image.cop"},
      {1, 1, "KRZ Cop", "CCOP", "imageBlack.cop"},
  };
  ASSERT_EQ(PackageTypes().size(), std::size(Rows));
  for (std::size_t I = 0; I < std::size(Rows); ++I) {
    const auto& Row = Rows[I];
    SCOPED_TRACE(Row.TypeText);
    const TPackageType& Listed = PackageTypes()[I];
    EXPECT_EQ(Listed.Kind, Row.Kind);
    EXPECT_EQ(Listed.Variant, Row.Variant);
    EXPECT_EQ(Listed.TypeText, Row.TypeText);
    EXPECT_EQ(Listed.FooterTag, Row.FooterTag);
    EXPECT_EQ(Listed.RemoteName, Row.RemoteName);
    EXPECT_EQ(FindPackageType(Row.Kind, Row.Variant), &Listed);
    EXPECT_EQ(FindPackageTypeByRemoteName(Row.RemoteName), &Listed);
    EXPECT_EQ(PackageFooterTag(Row.Kind), Row.FooterTag);
  }
}

TEST(PackageType, NothingForOtherBytesOrNames)
{
  for (const auto& [Kind, Variant] : {std::pair<int, int>{2, 0}, {0, 2}, {1, 255}, {255, 255}})
    EXPECT_EQ(FindPackageType(static_cast<std::uint8_t>(Kind), static_cast<std::uint8_t>(Variant)), nullptr)
        << Kind << ", " << Variant;
  EXPECT_EQ(PackageFooterTag(2), nullptr);
  EXPECT_EQ(PackageFooterTag(255), nullptr);
  // The device matches names exactly, case included; a type text is no name.
  for (const char* Name : {"ZARNO.BIN", "Zarno.bin", "zarno.bin ", "image", "", "Zarno Main", "firmware.bin"})
    EXPECT_EQ(FindPackageTypeByRemoteName(Name), nullptr) << '"' << Name << '"';
}

}  // namespace
