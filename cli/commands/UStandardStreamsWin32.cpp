#include "cli/commands/UStandardStreams.h"

// Windows has no SIGPIPE: a write to a closed pipe fails as any other. Its
// sockets are no file descriptors and cannot take a closed stream's place.
void PrepareStandardStreams() {}
