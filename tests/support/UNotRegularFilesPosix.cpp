// Named pipes and devices on POSIX.
#include "tests/support/UNotRegularFiles.h"

#include <stdexcept>

#include <sys/stat.h>

TNotRegularFiles::TNotRegularFiles(const TTempFolder& Folder)
{
  const std::string Pipe = Folder.File("pipe.fwu");
  // mkfifo fails on a name that exists already, so each object needs a Folder without a pipe.fwu.
  if (::mkfifo(Pipe.c_str(), 0600) != 0)
    throw std::runtime_error("mkfifo failed");
  Files = {{Pipe, "a named pipe"}, {"/dev/zero", "a device"}};
}
