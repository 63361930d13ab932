// What a path names when it is no plain file, in the words the programs'
// messages use.
#pragma once

#include <filesystem>
#include <string>

// "a folder", "a named pipe", "a socket", "a device", "a symbolic link";
// empty for a regular file and for any other kind.
std::string NotAFileKind(std::filesystem::file_type Type);
