// The system's steps of replacing a file whole (UReplaceFile): each system's
// own in UReplaceFilePosix.cpp and UReplaceFileWin32.cpp.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Tries of a new name before giving up; each has a fresh random part, so a
// second one is needed only when someone made that very name.
constexpr int TemporaryNameTries = 16;

// Folder/Name with a part of its own: this process's id, a count and a
// random number, and ".part" (UReplaceFile.cpp).
std::filesystem::path TemporaryName(const std::filesystem::path& Folder, const std::filesystem::path& Name);
// This process's id, as the system numbers it.
unsigned long CurrentProcessId();

struct TNewTemporary {
  std::filesystem::path Path;  // of the new file, when it is written
  std::string Failure;         // what went wrong, with the system's reason; empty when written
};

// The name of each try of a new file: TemporaryName in the program, names of
// a test's own in the tests.
using TTemporaryNames =
    std::function<std::filesystem::path(const std::filesystem::path& Folder, const std::filesystem::path& Name)>;

// A new file in Folder, named after Name with a part of its own and ".part",
// created exclusively, holding Data and on the disk; removed again when a
// step fails. A name that is taken (a file, a link) is never opened: the
// next one is tried, TemporaryNameTries in all.
TNewTemporary WriteNewTemporary(const std::filesystem::path& Folder, const std::filesystem::path& Name,
                                std::string_view Data, const TTemporaryNames& Names = TemporaryName);

// Temporary renamed over Name, the rename itself on the disk where the system
// can say so; what went wrong, or empty.
std::string RenameOver(const std::filesystem::path& Temporary, const std::filesystem::path& Name);
