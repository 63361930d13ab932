// Texts from outside on their way out: written out for a terminal or a log,
// kept for JSON but for bytes that are no UTF-8.
#include "cli/device/UTextEscape.h"

#include <gtest/gtest.h>

namespace {

struct TEscapeCase {
  const char* Name;
  std::string Text;
  std::string Printable;
  std::string Json;
};

class TextEscape : public testing::TestWithParam<TEscapeCase> {};

TEST_P(TextEscape, WritesOutWhatCouldForgeALineOrDriveTheTerminal)
{
  EXPECT_EQ(PrintableText(GetParam().Text), GetParam().Printable);
  EXPECT_EQ(Utf8OrEscaped(GetParam().Text), GetParam().Json);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextEscape,
    testing::Values(
        TEscapeCase{"Plain", "zarno-17.site", "zarno-17.site", "zarno-17.site"},
        TEscapeCase{"LineBreaks", "a\nb\r\tc", "a\\nb\\r\\tc", "a\nb\r\tc"},
        TEscapeCase{"EscapeSequence", "\x1b[2J\x1b]0;x\x07", "\\x1b[2J\\x1b]0;x\\x07", "\x1b[2J\x1b]0;x\x07"},
        TEscapeCase{"NulAndDel", std::string("a\0b\x7f", 4), "a\\x00b\\x7f", std::string("a\0b\x7f", 4)},
        // U+009B is CSI for a terminal that reads C1 controls; U+00A0 is no control.
        TEscapeCase{"C1Controls", "\xC2\x9B" "2J\xC2\xA0", "\\u009b2J\xC2\xA0", "\xC2\x9B" "2J\xC2\xA0"},
        TEscapeCase{"Utf8", "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x94\xA7", "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x94\xA7",
                    "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x94\xA7"},
        TEscapeCase{"Latin1", "K\xF6ln", "K\\xf6ln", "K\\xf6ln"},
        TEscapeCase{"Overlong", "\xC0\xAF", "\\xc0\\xaf", "\\xc0\\xaf"},
        TEscapeCase{"Surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        TEscapeCase{"BeyondUnicode", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
        TEscapeCase{"CutShort", "ab\xE2\x82", "ab\\xe2\\x82", "ab\\xe2\\x82"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A package's version text is ISO 8859-1: each byte its character in UTF-8,
// the controls written out with the same "\xNN" as every other text (the
// package's inspection once wrote them in capitals).
TEST(Latin1Text, IsUtf8WithItsControlsWrittenOut)
{
  const std::string Bytes("K\xF6ln\x1B[2J\x85\xA0\xFF\x7F", 12);
  EXPECT_EQ(Latin1ToUtf8(Bytes), "K\xC3\xB6ln\x1B[2J\xC2\x85\xC2\xA0\xC3\xBF\x7F");
  EXPECT_EQ(PrintableLatin1(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()),
            "K\xC3\xB6ln\\x1b[2J\\x85\xC2\xA0\xC3\xBF\\x7f");
}

}  // namespace
