// Named pipes and devices on Windows.
#include "tests/support/UNotRegularFiles.h"

#include "stream/UWin32Text.h"

#include <stdexcept>

#include <windows.h>

TNotRegularFiles::TNotRegularFiles(const TTempFolder& Folder)
{
  // The pipe lives outside Folder, under the folder's random name, which keeps objects apart.
  const std::string Pipe = "\\\\.\\pipe\\" + Folder.Path().filename().string();
  const HANDLE Server = CreateNamedPipeW(Utf8ToUtf16(Pipe).c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                         nullptr);
  if (Server == INVALID_HANDLE_VALUE)
    throw std::runtime_error("CreateNamedPipeW failed: " + SystemMessage(GetLastError()));
  // The pipe exists only while its server handle is open; the last copy of FKept closes it.
  FKept.reset(Server, CloseHandle);
  Files = {{Pipe, "a named pipe"}, {"\\\\.\\NUL", "a device"}};
}
