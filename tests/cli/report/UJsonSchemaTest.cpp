// The one schema of zarno-fwu's JSON: both writers write its fields and no
// others, describe a device alike, the reader still reads the reports of the
// older form, and the manual page and docs/command-line.md list exactly its
// fields (a field documented wrong fails here).
#include "cli/report/UJsonReport.h"
#include "cli/report/UJsonSchema.h"
#include "cli/report/URunReport.h"
#include "tests/support/UTempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using TNames = std::set<std::string>;

// As a set, for the pages: there the names count, not the order they are listed in.
template <std::size_t N> TNames NamesOf(const std::array<std::string_view, N>& Fields)
{
  return TNames(Fields.begin(), Fields.end());
}

// As a list, for the writers: there the order of the fields is compared as well.
template <std::size_t N> std::vector<std::string> ListOf(const std::array<std::string_view, N>& Fields)
{
  return std::vector<std::string>(Fields.begin(), Fields.end());
}

// ordered_json keeps the members in the order of the text. Plain nlohmann::json would sort them by
// name and hide a wrong order.
std::vector<std::string> KeysOf(const nlohmann::ordered_json& Object)
{
  std::vector<std::string> Keys;
  for (const auto& Item : Object.items())
    Keys.push_back(Item.key());
  return Keys;
}

// A failed device with both versions and an error set. Members left at their defaults must still
// be written, since the tests compare the full list of keys.
TDeviceResult FailedResult()
{
  TDeviceResult Result;
  Result.Host = "rack-7";
  Result.Step = TStep::Connect;
  Result.Outcome = TOutcome::Failed;
  Result.Versions = TDeviceVersions{{2, 1, 0}, 12};
  Result.Error = "Cannot reach the device";
  Result.Detail = "Connection refused";
  Result.LocalAddress = "127.0.0.1";
  return Result;
}

// The same result goes through both writers. The report's entry for a device must be the --json
// line with "address" added, and otherwise the same in names, order and values.
TEST(FwuJsonSchema, BothWritersWriteItsFieldsAndDescribeADeviceAlike)
{
  const TDeviceResult Result = FailedResult();
  const nlohmann::ordered_json Line = nlohmann::ordered_json::parse(JsonResultLine(Result));
  EXPECT_EQ(KeysOf(Line), ListOf(JsonDeviceFields));

  TRunFacts Run;
  Run.Command = "send";
  Run.Package = TReportedPackage{"/p.fwu", std::string(64, 'a'), "Zarno Main", "zarno.bin", "1", 2, 1};
  Run.Verify = true;
  // At least one wave is needed for waves[0] below to have keys to compare; this one has no end
  // time.
  Run.Waves.push_back({1, 1, std::chrono::system_clock::time_point{}, std::nullopt});
  const TNamedDevice Device{"rack-7", TIPv4Octets{127, 0, 0, 7}, {}};
  const nlohmann::ordered_json Report = nlohmann::ordered_json::parse(RunReportText(Run, {Device}, {Result}));
  EXPECT_EQ(KeysOf(Report), ListOf(ReportFields));
  EXPECT_EQ(KeysOf(Report.at("waves").at(0)), ListOf(ReportWaveFields));
  EXPECT_EQ(KeysOf(Report.at("package")), ListOf(ReportPackageFields));
  nlohmann::ordered_json Reported = Report.at("devices").at(0);
  EXPECT_EQ(KeysOf(Reported), ListOf(ReportDeviceFields));
  EXPECT_EQ(Reported.at("address"), "127.0.0.7");
  Reported.erase("address");
  EXPECT_EQ(Reported, Line);
}

// A report as this version wrote it before the writers agreed: the versions
// under "versions_before", no step for a device that ended well.
TEST(FwuJsonSchema, TheReaderReadsTheReportsOfTheOlderForm)
{
  TTempFolder Folder;
  const std::filesystem::path File = Folder / "older.json";
  std::ofstream(File) << R"({"tool": {"name": "zarno-fwu", "version": "2.00"}, "command": "send",
    "started": "2026-12-16T23:34:45Z", "ended": "2026-12-16T23:35:02Z",
    "package": {"file": "/p.fwu", "sha256": "ab", "type": "Zarno Main", "remote_name": "zarno.bin",
                "version": "1", "size": 2, "image_size": 1},
    "verify": false,
    "devices": [
      {"host": "a", "address": "127.0.0.2", "local_address": "127.0.0.1", "versions_before": null,
       "versions_after": null, "outcome": "done", "step": null, "error": null, "detail": null,
       "tries": 1, "bytes": 1, "seconds": 0.1},
      {"host": "b", "address": null, "local_address": null, "versions_before": null,
       "versions_after": null, "outcome": "failed", "step": "connect", "error": "x", "detail": null,
       "tries": 1, "bytes": 0, "seconds": 0.1}]})";
  // Device "a" ended well with a null step and must be counted but not listed: two devices in all,
  // "b" alone to send to.
  const TFailedDevices Failed = ReadFailedDevices(File.string(), "--only-failed");
  EXPECT_EQ(Failed.Hosts, std::vector<std::string>{"b"});
  EXPECT_EQ(Failed.Devices, 2u);
  ASSERT_TRUE(Failed.Package);
  EXPECT_EQ(Failed.Package->File, "/p.fwu");
  EXPECT_EQ(Failed.Package->Sha256, "ab");
}

// The path starts at the source folder set by the build, so the test does not depend on the folder
// it is run from. A file that cannot be opened fails here by name and gives no lines.
std::vector<std::string> LinesOf(const std::string& Name)
{
  std::ifstream In(std::filesystem::path(ZARNO_SOURCE_DIR) / Name);
  EXPECT_TRUE(In) << Name;
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(In, Line);)
    Lines.push_back(Line);
  return Lines;
}

// The names in backticks of a table row's first cell: "| `versions`, `versions_after` | ...".
TNames RowNames(const std::string& Row)
{
  TNames Names;
  // Takes what stands between the first two bars, so backticks in later cells do not count. In the
  // row above the second bar is at position 31, which gives the 30 characters from position 1 on.
  const std::string Cell = Row.substr(1, Row.find('|', 1) - 1);
  static const std::regex Quoted("`([a-z0-9_.]+)`");
  // The iterator refers to Cell and Quoted, so both must outlive the loop. Group 1 is the name
  // without its backticks.
  for (auto It = std::sregex_iterator(Cell.begin(), Cell.end(), Quoted); It != std::sregex_iterator(); ++It)
    Names.insert((*It)[1]);
  return Names;
}

// The table that follows the first line holding Opening.
std::vector<std::string> TableAfter(const std::vector<std::string>& Lines, const std::string& Opening)
{
  std::vector<std::string> Rows;
  auto It = std::find_if(Lines.begin(), Lines.end(),
                         [&](const std::string& Line) { return Line.find(Opening) != std::string::npos; });
  EXPECT_NE(It, Lines.end()) << Opening;
  // Until the first row is found, any line is passed over: text, blank lines, the table's head and
  // its rule. After that the first line without a leading bar ends the table. Rows count just when
  // their first cell opens with a backtick.
  for (; It != Lines.end() && (Rows.empty() || It->rfind("|", 0) == 0); ++It)
    if (It->rfind("| `", 0) == 0)
      Rows.push_back(*It);
  return Rows;
}

TEST(FwuJsonSchema, TheCommandLinePageListsItsFields)
{
  const std::vector<std::string> Lines = LinesOf("docs/command-line.md");
  TNames Json;
  for (const std::string& Row : TableAfter(Lines, "`--json` writes one JSON object per line"))
    Json.merge(RowNames(Row));
  EXPECT_EQ(Json, NamesOf(JsonDeviceFields));

  TNames Top, Package, Device;
  bool InDevices = false;
  for (const std::string& Row : TableAfter(Lines, "Its members, for a reader without the program")) {
    for (const std::string& Name : RowNames(Row)) {
      // "package." has 8 characters, so "package.sha256" goes into the package's names as
      // "sha256".
      if (Name.rfind("package.", 0) == 0)
        Package.insert(Name.substr(8));
      else
        (InDevices ? Device : Top).insert(Name);
    }
    // Set after the row's own names are sorted in, so "devices" itself counts as a top member and
    // the rows below it as a device's. The page must therefore list the top members first.
    InDevices = InDevices || RowNames(Row).count("devices") > 0;
  }
  EXPECT_EQ(Top, NamesOf(ReportFields));
  EXPECT_EQ(Package, NamesOf(ReportPackageFields));
  EXPECT_EQ(Device, NamesOf(ReportDeviceFields));
}

// The bold words of a man page line: ".B host", or those of ".BR a \" and \" b"
// (every other word); only names of fields (lowercase, digits, "_").
TNames BoldNames(const std::string& Line)
{
  TNames Names;
  std::vector<std::string> Words;
  if (Line.rfind(".B ", 0) == 0) {
    Words.push_back(Line.substr(3));
  } else if (Line.rfind(".BR ", 0) == 0) {
    std::istringstream In(Line.substr(4));
    // std::quoted reads a word in quotes as one, spaces included: a " and " b gives three words,
    // of which the second is not bold.
    for (std::string Word; In >> std::quoted(Word);)
      Words.push_back(Word);
    // Cleared and not erased, so that the other words keep their positions; an empty word does not
    // match the pattern below.
    for (std::size_t Index = 1; Index < Words.size(); Index += 2)
      Words[Index].clear();
  }
  // The whole word must match, so an option such as --json in bold is not taken for a field.
  static const std::regex Field("[a-z][a-z0-9_]*");
  for (const std::string& Word : Words)
    if (std::regex_match(Word, Field))
      Names.insert(Word);
  return Names;
}

// The entries (".TP" and the line after it) of a section of the manual page,
// each with the bold names in its body.
struct TManEntry {
  TNames Names;
  TNames Inner;
};
std::vector<TManEntry> ManEntries(const std::vector<std::string>& Lines, const std::string& Section)
{
  std::vector<TManEntry> Entries;
  // The heading must equal the whole line, so callers pass the section's name with the quotes it
  // has in the page.
  auto It = std::find(Lines.begin(), Lines.end(), ".SH " + Section);
  EXPECT_NE(It, Lines.end()) << Section;
  for (++It; It != Lines.end() && It->rfind(".SH", 0) != 0; ++It) {
    // The line after .TP is the entry's heading and is used up here, so its names do not also land
    // in Inner. Bold names before the first entry belong to none and are dropped.
    if (*It == ".TP" && std::next(It) != Lines.end()) {
      ++It;
      Entries.push_back({BoldNames(*It), {}});
    } else if (!Entries.empty()) {
      Entries.back().Inner.merge(BoldNames(*It));
    }
  }
  return Entries;
}

TEST(FwuJsonSchema, TheManualPageListsItsFields)
{
  const std::vector<std::string> Lines = LinesOf("docs/man/zarno-fwu.1");
  TNames Json;
  // merge() moves the names out of the entry, so the loop needs entries it can change.
  for (TManEntry& Entry : ManEntries(Lines, "\"JSON OUTPUT\""))
    Json.merge(Entry.Names);
  EXPECT_EQ(Json, NamesOf(JsonDeviceFields));

  TNames Top, Package, Device;
  for (TManEntry& Entry : ManEntries(Lines, "\"RUN REPORT\"")) {
    // Both questions must come before the merge below, which takes the names out of Entry.Names;
    // afterwards "package" and "devices" would no longer be found there.
    if (Entry.Names.count("package"))
      Package = Entry.Inner;
    if (Entry.Names.count("devices"))
      Device = Entry.Inner;
    Top.merge(Entry.Names);
  }
  EXPECT_EQ(Top, NamesOf(ReportFields));
  EXPECT_EQ(Package, NamesOf(ReportPackageFields));
  EXPECT_EQ(Device, NamesOf(ReportDeviceFields));
}

}  // namespace
