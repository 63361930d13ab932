/*
 * Converts text between UTF-8 and UTF-16 with two calls of the system's function each, one to
 * measure and one to fill, and turns error codes into UTF-8 messages on top of that.
 */
#include "stream/UWin32Text.h"

#include <iterator>

#include <windows.h>

std::wstring Utf8ToUtf16(std::string_view Text)
{
  // The system's function refuses a length of 0.
  if (Text.empty())
    return {};
  const int Size = static_cast<int>(Text.size());
  std::wstring Wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, Wide.data(), static_cast<int>(Wide.size()));
  return Wide;
}

std::string Utf16ToUtf8(std::wstring_view Text)
{
  if (Text.empty())
    return {};
  const int Size = static_cast<int>(Text.size());
  std::string Narrow(
      static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, Narrow.data(), static_cast<int>(Narrow.size()), nullptr, nullptr);
  return Narrow;
}

std::string SystemMessage(unsigned long ErrorCode)
{
  wchar_t Buffer[1024];
  // No arguments are passed, so placeholders such as %1 must stay as text.
  DWORD Length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ErrorCode, 0,
                                Buffer, static_cast<DWORD>(std::size(Buffer)), nullptr);
  while (Length > 0 && (Buffer[Length - 1] == L'\n' || Buffer[Length - 1] == L'\r' || Buffer[Length - 1] == L' '))
    --Length;
  // A code without a system text still gives a line with its number.
  if (Length == 0)
    return "Windows error " + std::to_string(ErrorCode) + ".";
  return Utf16ToUtf8({Buffer, Length});
}
