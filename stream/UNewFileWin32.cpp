// The C runtime's fopen takes no "x" for an exclusive creation here; its
// _open does, with _O_EXCL.
#include "stream/UNewFile.h"

#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

std::FILE* CreateNewFile(const std::string& Name)
{
  const int Handle = ::_open(Name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (Handle < 0)
    return nullptr;
  std::FILE* File = ::_fdopen(Handle, "wb");
  if (File == nullptr) {
    const int Error = errno;
    ::_close(Handle);
    errno = Error;
  }
  return File;
}
