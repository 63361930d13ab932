// Text at the edge of the Windows API: the program's strings are UTF-8, the
// system's wide strings UTF-16. Windows only.
#pragma once

#include <string>
#include <string_view>

// Invalid sequences become U+FFFD; a name that has them names no file.
std::wstring Utf8ToUtf16(std::string_view Text);
std::string Utf16ToUtf8(std::wstring_view Text);

// The system's description of a Windows error code (GetLastError), as UTF-8
// and without the line end it comes with.
std::string SystemMessage(unsigned long ErrorCode);
