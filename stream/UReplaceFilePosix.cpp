// The steps of replacing a file on POSIX: O_CREAT|O_EXCL|O_NOFOLLOW for the
// new file, fsync before the rename, and fsync of the folder after it, so
// that the new name is on the disk too.
#include "stream/UReplaceFileSystem.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string Reason(const std::string& Action, const std::filesystem::path& Path, int Error)
{
  return Action + " " + Path.string() + ": " + std::strerror(Error);
}

bool WriteAll(int Handle, std::string_view Data)
{
  while (!Data.empty()) {
    const ssize_t Written = ::write(Handle, Data.data(), Data.size());
    if (Written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    Data.remove_prefix(static_cast<std::size_t>(Written));
  }
  return true;
}

}  // namespace

unsigned long CurrentProcessId() { return static_cast<unsigned long>(::getpid()); }

TNewTemporary WriteNewTemporary(const std::filesystem::path& Folder, const std::filesystem::path& Name,
                                std::string_view Data, const TTemporaryNames& Names)
{
  TNewTemporary Result;
  int Handle = -1;
  for (int Try = 0; Try < TemporaryNameTries && Handle < 0; ++Try) {
    Result.Path = Names(Folder, Name);
    do
      Handle = ::open(Result.Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    while (Handle < 0 && errno == EINTR);
    if (Handle < 0 && errno != EEXIST)
      break;
  }
  if (Handle < 0) {
    Result.Failure = Reason("cannot create", Result.Path, errno);
    return Result;
  }
  int Error = 0;
  if (!WriteAll(Handle, Data))
    Error = errno;
  else if (::fsync(Handle) != 0)
    Error = errno;
  if (::close(Handle) != 0 && Error == 0 && errno != EINTR)
    Error = errno;
  if (Error != 0) {
    Result.Failure = Reason("cannot write", Result.Path, Error);
    ::unlink(Result.Path.c_str());
  }
  return Result;
}

std::string RenameOver(const std::filesystem::path& Temporary, const std::filesystem::path& Name)
{
  if (::rename(Temporary.c_str(), Name.c_str()) != 0)
    return Reason("cannot rename " + Temporary.string() + " to", Name, errno);
  // The rename is in place; a folder that cannot be flushed does not undo it.
  const std::filesystem::path Folder = Name.has_parent_path() ? Name.parent_path() : std::filesystem::path(".");
  const int Handle = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Handle >= 0) {
    ::fsync(Handle);
    ::close(Handle);
  }
  return {};
}
