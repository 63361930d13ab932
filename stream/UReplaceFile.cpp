#include "stream/UReplaceFile.h"

#include "stream/UReplaceFileSystem.h"

#include <system_error>

std::string NotReplaceable(const std::filesystem::path& Name)
{
  std::error_code Error;
  const std::filesystem::file_status Status = std::filesystem::symlink_status(Name, Error);
  switch (Status.type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
      return {};
    case std::filesystem::file_type::none:
      return "cannot be looked at: " + Error.message();
    case std::filesystem::file_type::directory:
      return "is a folder";
    case std::filesystem::file_type::symlink:
      return "is a symbolic link";
    case std::filesystem::file_type::fifo:
      return "is a named pipe";
    case std::filesystem::file_type::socket:
      return "is a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      return "is a device";
    default:
      return "is not a regular file";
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
