#include "stream/UReplaceFile.h"

#include <fstream>
#include <system_error>

std::string ReplaceFileContent(const std::filesystem::path& Name, std::string_view Data)
{
  std::filesystem::path Temporary = Name;
  Temporary += ".part";
  std::error_code Error;
  {
    std::ofstream Out(Temporary, std::ios::binary | std::ios::trunc);
    if (!Out)
      return "cannot write " + Temporary.string();
    Out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
    Out.close();
    if (!Out) {
      std::filesystem::remove(Temporary, Error);
      return "cannot write " + Temporary.string();
    }
  }
  std::filesystem::rename(Temporary, Name, Error);
  if (!Error)
    return {};
  const std::string Failure = "cannot rename " + Temporary.string() + ": " + Error.message();
  std::filesystem::remove(Temporary, Error);
  return Failure;
}
