/*
 * Maps a file type to a noun phrase with its article, ready to stand in a message; it looks only
 * at the value passed in.
 */
#include "stream/UFileKind.h"

std::string NotAFileKind(std::filesystem::file_type Type)
{
  switch (Type) {
    case std::filesystem::file_type::directory:
      return "a folder";
    // status() follows links and so does not report this type; symlink_status() does.
    case std::filesystem::file_type::symlink:
      return "a symbolic link";
    case std::filesystem::file_type::fifo:
      return "a named pipe";
    case std::filesystem::file_type::socket:
      return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      return "a device";
    default:
      return {};
  }
}
