/*
 * Opens the name exclusively as a descriptor and wraps that in a stdio stream.
 */
#include "stream/UNewFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

std::FILE* CreateNewFile(const std::string& Name)
{
  const int Handle = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (Handle < 0)
    return nullptr;
  std::FILE* File = ::fdopen(Handle, "wb");
  if (File == nullptr) {
    // close may change errno, which the caller reads.
    const int Error = errno;
    ::close(Handle);
    errno = Error;
  }
  return File;
}
