/*
 * Writes the data to a .part file beside the target and renames it over the target only when the
 * write succeeded, so a failed write leaves the old file alone; an empty result means success.
 */
#include "simulator/UReplaceFile.h"

#include <fstream>
#include <system_error>

std::string ReplaceFileContent(const std::filesystem::path& Name, std::string_view Data)
{
  std::filesystem::path Temporary = Name;
  Temporary += ".part";
  std::ofstream Out(Temporary, std::ios::binary | std::ios::trunc);
  Out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
  Out.close();
  // Checked after close, which flushes: a full disk may show only then. A failed open ends here
  // too.
  if (!Out)
    return "cannot write " + Temporary.string();
  std::error_code Error;
  std::filesystem::rename(Temporary, Name, Error);
  return Error ? "cannot rename " + Temporary.string() + ": " + Error.message() : std::string();
}
