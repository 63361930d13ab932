// The file stream on Windows: CreateFileW on the UTF-16 form of the name,
// with share mode 0, so that while a package is being read no other process
// can open it (nor this one a second time). Reads give their offset with
// each call, as pread does.
#include "stream/UFileStream.h"

#include "stream/UWin32Text.h"

#include <algorithm>
#include <stdexcept>

#include <windows.h>

namespace {

std::wstring FullPath(const std::wstring& FileName)
{
  const DWORD Room = GetFullPathNameW(FileName.c_str(), 0, nullptr, nullptr);
  if (Room == 0)
    return FileName;
  std::wstring Full(Room, L'\0');
  const DWORD Length = GetFullPathNameW(FileName.c_str(), Room, Full.data(), nullptr);
  if (Length == 0 || Length >= Room)
    return FileName;
  Full.resize(Length);
  return Full;
}

std::string Quoted(const char* Action, const std::string& FullName, DWORD ErrorCode)
{
  return std::string(Action) + " file \"" + FullName + "\". " + SystemMessage(ErrorCode);
}

[[noreturn]] void RaiseReadError(const std::string& FullName, DWORD ErrorCode)
{
  throw std::runtime_error(Quoted("Cannot read", FullName, ErrorCode));
}

[[noreturn]] void RaiseNotAFile(const std::string& FullName, const char* Kind)
{
  throw std::runtime_error("Cannot open file \"" + FullName + "\". It is " + Kind + ", not a package file.");
}

// Largest single read asked of the system; fits a DWORD.
constexpr std::int64_t MaxReadCount = 1 << 30;

// What a handle that is not a file on a disk names, for the refusal.
const char* KindOf(DWORD FileType)
{
  if (FileType == FILE_TYPE_PIPE)
    return "a named pipe";
  if (FileType == FILE_TYPE_CHAR)
    return "a device";
  return "something other than a file";
}

}  // namespace

TFileStream::TFileStream(const std::string& FileName)
{
  const std::wstring Path = FullPath(Utf8ToUtf16(FileName));
  FFullName = Utf16ToUtf8(Path);
  const HANDLE Handle =
      CreateFileW(Path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) {
    const DWORD Error = GetLastError();
    // A folder does not open as a file at all; the system calls that a
    // denied access.
    const DWORD Attributes = GetFileAttributesW(Path.c_str());
    if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      RaiseNotAFile(FFullName, "a folder");
    throw std::runtime_error(Quoted("Cannot open", FFullName, Error));
  }
  const DWORD Type = GetFileType(Handle);
  if (Type != FILE_TYPE_DISK) {
    CloseHandle(Handle);
    RaiseNotAFile(FFullName, KindOf(Type));
  }
  FHandle = Handle;
}

TFileStream::~TFileStream() { CloseHandle(FHandle); }

std::int64_t TFileStream::Size() const
{
  LARGE_INTEGER Size{};
  if (!GetFileSizeEx(FHandle, &Size))
    RaiseReadError(FFullName, GetLastError());
  return Size.QuadPart;
}

std::int64_t TFileStream::ReadAt(std::int64_t Offset, void* Buffer, std::int64_t Count)
{
  std::int64_t Done = 0;
  auto* Out = static_cast<char*>(Buffer);
  while (Done < Count) {
    OVERLAPPED At{};
    At.Offset = static_cast<DWORD>((Offset + Done) & 0xFFFFFFFF);
    At.OffsetHigh = static_cast<DWORD>((Offset + Done) >> 32);
    DWORD N = 0;
    if (!ReadFile(FHandle, Out + Done, static_cast<DWORD>(std::min(Count - Done, MaxReadCount)), &N, &At)) {
      const DWORD Error = GetLastError();
      if (Error == ERROR_HANDLE_EOF)
        break;
      RaiseReadError(FFullName, Error);
    }
    if (N == 0)
      break;  // end of file
    Done += N;
  }
  return Done;
}

// Not mapped on Windows: a fault in a mapped view (a file on a share that
// went away) would need structured exception handling, which MinGW-w64's
// compiler lacks; the loader reads instead.
bool TFileStream::UseInPlace(std::int64_t, std::int64_t, const std::function<void(std::span<const std::uint8_t>)>&)
{
  return false;
}
