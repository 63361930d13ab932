// The file stream on POSIX: named pipes and devices, and the system's texts.
#include "tests/package/UFileStreamPlatform.h"

#include <stdexcept>

#include <sys/stat.h>

TNotRegularFiles::TNotRegularFiles(const TTempFolder& Folder)
{
  const std::string Pipe = Folder.File("pipe.fwu");
  if (::mkfifo(Pipe.c_str(), 0600) != 0)
    throw std::runtime_error("mkfifo failed");
  Files = {{Pipe, "a named pipe"}, {"/dev/zero", "a device"}};
}
