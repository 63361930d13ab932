// Writing a whole file so that nobody sees half of it, after git's lock
// files: the bytes go to a new file of a unique name beside it, created
// exclusively (so never an existing file, never through a link), which is
// flushed to the disk and then renamed over the file's name. A power cut
// leaves the old file or the new one, never an empty one. When any step
// fails, the new file is removed and the file is as it was. Only a regular
// file is ever replaced. The system's steps are in UReplaceFilePosix.cpp and
// UReplaceFileWin32.cpp.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Why Name may not be replaced, as "is a device", "is a named pipe", "is a
// folder", "is a symbolic link"; empty when it is not there or is a regular
// file.
std::string NotReplaceable(const std::filesystem::path& Name);

// What went wrong, in one line with the system's reason; empty when the file
// is in place. (Not "ReplaceFile": Windows headers make that name a macro.)
std::string ReplaceFileContent(const std::filesystem::path& Name, std::string_view Data);
