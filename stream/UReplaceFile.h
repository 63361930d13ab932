// Writing a whole file so that nobody sees half of it: the bytes go to a
// ".part" file beside it, which is then renamed over the file's name. When
// either step fails, the ".part" file is removed and the file is as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// What went wrong, in one line; empty when the file is in place. (Not
// "ReplaceFile": Windows headers make that name a macro.)
std::string ReplaceFileContent(const std::filesystem::path& Name, std::string_view Data);
