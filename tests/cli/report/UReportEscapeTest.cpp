// A host or an error text from outside cannot forge a report line nor drive
// the terminal; JSON keeps it as it was given.
#include "cli/report/UJsonReport.h"
#include "cli/report/UPlainReport.h"
#include "cli/report/UTerminalReport.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using testing::HasSubstr;
using testing::Not;

// The line feed would start a second line that reads as another device's success, and the escape
// sequence after it would clear the screen.
const std::string Host = "rack\n10.0.0.9: done\x1b[2J";
const std::string ShownHost = "rack\\n10.0.0.9: done\\x1b[2J";

TDeviceResult Failed()
{
  TDeviceResult Result;
  Result.Host = Host;
  Result.Error = "refused\r\x1b]0;owned\x07";
  return Result;
}

TEST(ReportEscape, PlainLinesWriteOutControlCharacters)
{
  std::ostringstream Out;
  TPlainReport Report(Out, {Host});
  Report.StepBegun(0, TStep::Connect);
  Report.Finished(0, Failed());
  Report.End({Failed()});
  EXPECT_EQ(Out.str(), ShownHost + ": connecting\n" + ShownHost + ": failed at connect: refused\\r\\x1b]0;owned\\x07\n" +
                           "1 device: 1 failed.\n");
}

TEST(ReportEscape, TheTerminalGetsNoEscapeSequenceButItsOwn)
{
  std::ostringstream Out;
  TTerminalReport Report(Out, {Host}, {}, {80, 24});
  Report.StepBegun(0, TStep::Versions);
  Report.Tick();
  Report.Finished(0, Failed());
  // The first Tick draws one live line with nothing to erase; this one goes back over it with a
  // carriage return and writes the lasting line, which is why the count below is 1.
  Report.Tick();
  Report.End({Failed()});
  const std::string Text = Out.str();
  EXPECT_THAT(Text, HasSubstr("  " + ShownHost + "  asking for the versions\n"));
  EXPECT_THAT(Text, HasSubstr("  " + ShownHost + "  failed at connect: refused\\r\\x1b]0;owned\\x07\n"));
  // A line feed and no indent match the row of the closing table, as the live and lasting lines
  // start with two spaces.
  EXPECT_THAT(Text, HasSubstr("\n" + ShownHost + "  failed"));
  EXPECT_THAT(Text, Not(HasSubstr("\x1b[2J")));
  EXPECT_THAT(Text, Not(HasSubstr("\x1b]")));
  EXPECT_THAT(Text, Not(HasSubstr("\x07")));
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\r'), 1) << "only the redraw's own";
}

TEST(ReportEscape, JsonKeepsTheTextAndEscapesWhatIsNoUtf8)
{
  TDeviceResult Result = Failed();
  // 0xFF never occurs in UTF-8 and is written out, while 0xC3 0xA9 is a valid pair and stays; the
  // line feed comes back unchanged after parsing.
  Result.Host = "rack\xFF\n\xC3\xA9";
  Result.Detail = "550 caf\xE9";
  const nlohmann::json Line = nlohmann::json::parse(JsonResultLine(Result));
  EXPECT_EQ(Line["host"], "rack\\xff\n\xC3\xA9");
  EXPECT_EQ(Line["error"], "refused\r\x1b]0;owned\x07");
  EXPECT_EQ(Line["detail"], "550 caf\\xe9");
}

}  // namespace
