/*
 * Writes the data to a ".part" file beside the target and renames it over the target once written;
 * returns an empty string, or the error text.
 */
#include "device/UReplaceFile.h"

#include <fstream>
#include <system_error>

std::string ReplaceFileContent(const std::filesystem::path& Name, std::string_view Data)
{
  std::filesystem::path Part = Name;
  Part += ".part";
  std::ofstream Out(Part, std::ios::binary | std::ios::trunc);
  Out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
  // Closing flushes the buffer, so the check below also catches a late write error.
  Out.close();
  if (!Out)
    return "cannot write " + Part.string();
  std::error_code Error;
  std::filesystem::rename(Part, Name, Error);
  return Error ? "cannot rename " + Part.string() + ": " + Error.message() : std::string();
}
