#include "cli/commands/UStandardStreams.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

void PrepareStandardStreams()
{
  std::signal(SIGPIPE, SIG_IGN);
  // The lowest free number is the one taken: each closed stream gets its own.
  // Opened for reading, so that a write to it fails with EBADF, as one to a closed stream does.
  for (int Stream = STDIN_FILENO; Stream <= STDERR_FILENO; ++Stream)
    if (::fcntl(Stream, F_GETFD) == -1 && errno == EBADF)
      if (::open("/dev/null", O_RDONLY) < 0)
        break;
}
