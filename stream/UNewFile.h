// A file created for writing only if it does not exist yet, the check and the
// creation one step of the system's. The system's part is in UNewFilePosix.cpp
// and UNewFileWin32.cpp.
#pragma once

#include <cstdio>
#include <string>

// The new file Name (UTF-8), opened for writing bytes; null with errno set
// (EEXIST when it exists) when it cannot be created.
std::FILE* CreateNewFile(const std::string& Name);
