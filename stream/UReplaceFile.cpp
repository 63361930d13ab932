/*
 * Replaces a file by checking its name, writing a temporary file in the same folder and renaming
 * that over the name. Each step reports failure as text, and an empty string lets the next step
 * run. The temporary lies in the target's folder because a plain rename cannot cross file systems.
 */
#include "stream/UReplaceFile.h"

#include "stream/UFileKind.h"
#include "stream/UReplaceFileSystem.h"

#include <atomic>
#include <cstdio>
#include <random>
#include <system_error>

std::filesystem::path TemporaryName(const std::filesystem::path& Folder, const std::filesystem::path& Name)
{
  static std::atomic<unsigned> Counter{0};
  std::random_device Random;
  char Part[48];
  // The count keeps two threads of one process apart. The longest part, with a 20-digit id and a
  // 10-digit count, is 46 characters, so it fits with its terminator.
  std::snprintf(Part, sizeof Part, ".%lu-%u-%08x.part", CurrentProcessId(), Counter++,
                static_cast<unsigned>(Random()));
  std::filesystem::path Temporary = Folder / Name;
  Temporary += Part;
  return Temporary;
}

std::string NotReplaceable(const std::filesystem::path& Name)
{
  std::error_code Error;
  // symlink_status looks at a link itself, not at its target, so a link ends in the default case.
  const std::filesystem::file_status Status = std::filesystem::symlink_status(Name, Error);
  switch (Status.type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
      return {};
    case std::filesystem::file_type::none:
      return "cannot be looked at: " + Error.message();
    default:
      const std::string Kind = NotAFileKind(Status.type());
      return Kind.empty() ? "is not a regular file" : "is " + Kind;
  }
}

std::string ReplaceFileContent(const std::filesystem::path& Name, std::string_view Data)
{
  if (const std::string Why = NotReplaceable(Name); !Why.empty())
    return Name.string() + " " + Why + ", not a file to replace";
  const std::filesystem::path Folder = Name.has_parent_path() ? Name.parent_path() : std::filesystem::path(".");
  TNewTemporary Temporary = WriteNewTemporary(Folder, Name.filename(), Data);
  if (!Temporary.Failure.empty())
    return Temporary.Failure;
  std::string Failure;
  // Looked at again: the name may have become something else while the file was written.
  if (const std::string Why = NotReplaceable(Name); !Why.empty())
    Failure = Name.string() + " " + Why + ", not a file to replace";
  else
    Failure = RenameOver(Temporary.Path, Name);
  if (!Failure.empty()) {
    std::error_code Ignored;
    std::filesystem::remove(Temporary.Path, Ignored);
  }
  return Failure;
}
