// The steps of replacing a file on Windows: CREATE_NEW for the new file (it
// fails on any existing name, a link's too), FlushFileBuffers before the
// rename, and MOVEFILE_WRITE_THROUGH, which returns once the rename is on the
// disk.
#include "stream/UReplaceFileSystem.h"

#include "stream/UWin32Text.h"

#include <algorithm>

#include <windows.h>

namespace {

std::string Reason(const std::string& Action, const std::filesystem::path& Path, DWORD Error)
{
  return Action + " " + Utf16ToUtf8(Path.wstring()) + ": " + SystemMessage(Error);
}

}  // namespace

unsigned long CurrentProcessId() { return ::GetCurrentProcessId(); }

TNewTemporary WriteNewTemporary(const std::filesystem::path& Folder, const std::filesystem::path& Name,
                                std::string_view Data, const TTemporaryNames& Names)
{
  TNewTemporary Result;
  HANDLE Handle = INVALID_HANDLE_VALUE;
  DWORD Error = 0;
  for (int Try = 0; Try < TemporaryNameTries && Handle == INVALID_HANDLE_VALUE; ++Try) {
    Result.Path = Names(Folder, Name);
    Handle = ::CreateFileW(Result.Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    // Read at once, before another call can replace it; only the two codes for a taken name lead
    // to another try.
    Error = ::GetLastError();
    if (Handle == INVALID_HANDLE_VALUE && Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS)
      break;
  }
  if (Handle == INVALID_HANDLE_VALUE) {
    Result.Failure = Reason("cannot create", Result.Path, Error);
    return Result;
  }
  // Error still holds what GetLastError gave after the successful creation; left nonzero, it would
  // keep the write loop from running.
  Error = 0;
  while (!Data.empty() && Error == 0) {
    // WriteFile takes a 32-bit length, so large data goes in pieces: 2.5 GiB is asked for as 1, 1
    // and 0.5 GiB.
    const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Data.size(), 1u << 30));
    DWORD Written = 0;
    if (!::WriteFile(Handle, Data.data(), Chunk, &Written, nullptr))
      Error = ::GetLastError();
    else
      Data.remove_prefix(Written);
  }
  if (Error == 0 && !::FlushFileBuffers(Handle))
    Error = ::GetLastError();
  // The handle is closed after a failed write too, but the first error is the one reported.
  if (!::CloseHandle(Handle) && Error == 0)
    Error = ::GetLastError();
  // The file was opened with no sharing, so it can be deleted only now that the handle is closed.
  if (Error != 0) {
    Result.Failure = Reason("cannot write", Result.Path, Error);
    ::DeleteFileW(Result.Path.c_str());
  }
  return Result;
}

std::string RenameOver(const std::filesystem::path& Temporary, const std::filesystem::path& Name)
{
  // Without MOVEFILE_REPLACE_EXISTING the move would fail when Name exists.
  if (!::MoveFileExW(Temporary.c_str(), Name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Reason("cannot rename " + Utf16ToUtf8(Temporary.wstring()) + " to", Name, ::GetLastError());
  return {};
}
