// The system's steps of replacing a file whole (UReplaceFile): each system's
// own in UReplaceFilePosix.cpp and UReplaceFileWin32.cpp.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct TNewTemporary {
  std::filesystem::path Path;  // of the new file, when it is written
  std::string Failure;         // what went wrong, with the system's reason; empty when written
};

// A new file in Folder, named after Name with a part of its own and ".part",
// created exclusively, holding Data and on the disk; removed again when a
// step fails.
TNewTemporary WriteNewTemporary(const std::filesystem::path& Folder, const std::filesystem::path& Name,
                                std::string_view Data);

// Temporary renamed over Name, the rename itself on the disk where the system
// can say so; what went wrong, or empty.
std::string RenameOver(const std::filesystem::path& Temporary, const std::filesystem::path& Name);
