/*
 * Refuses a report path before the run starts if writing there would fail or would replace
 * something other than an old report file. The tests go from the folder to the target itself, then
 * to the run's own input files.
 */
#include "cli/UReportPlace.h"

#include "cli/UTextEscape.h"
#include "program/UUsageError.h"
#include "stream/UReplaceFile.h"

#include <filesystem>
#include <system_error>

namespace {

// Going through u8string makes the path read the bytes as UTF-8, not in the platform's narrow
// encoding.
std::filesystem::path PathOf(const std::string& Utf8) { return std::u8string(Utf8.begin(), Utf8.end()); }

// Another name of the same file (a hard link, "./p.fwu") counts as the same.
bool SameFile(const std::filesystem::path& Report, const std::string& Other)
{
  // With an error code, a report that does not exist yet gives false instead of an exception.
  std::error_code Error;
  return !Other.empty() && std::filesystem::equivalent(Report, PathOf(Other), Error);
}

}  // namespace

void CheckReportPlace(const std::string& Report, const std::string& Package, const std::string& HostsFile)
{
  if (Report.empty())
    return;
  const std::filesystem::path Path = PathOf(Report);
  // "run.json" has no parent path, so the current folder is tested.
  const std::filesystem::path Folder = Path.has_parent_path() ? Path.parent_path() : std::filesystem::path(".");
  std::error_code Error;
  if (!std::filesystem::is_directory(Folder, Error))
    throw EUsage("--report: the folder of " + PrintableText(Report) + " is not there");
  if (const std::string Why = NotReplaceable(Path); !Why.empty())
    throw EUsage("--report: " + PrintableText(Report) + " " + Why + ": the report replaces only a file");
  if (SameFile(Path, Package))
    throw EUsage("--report: " + PrintableText(Report) + " is the package: name another file for the report");
  if (SameFile(Path, HostsFile))
    throw EUsage("--report: " + PrintableText(Report) + " is the hosts file: name another file for the report");
}
