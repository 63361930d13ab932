// A socket that the system could not give for a limit of its own (the open
// files and sockets a program may hold, or the buffers sockets need), not for
// anything of the device. The FTP client and the command line tell such a
// failure apart by it.
#pragma once

#include <system_error>

bool IsSocketLimit(const std::error_code& Error);
