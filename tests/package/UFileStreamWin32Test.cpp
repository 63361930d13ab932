// The file stream on Windows: named pipes and devices, the system's texts,
// and the share mode that keeps a package to the one load reading it.
#include "package/UPackageLoader.h"
#include "package/UPackageWriter.h"
#include "stream/UFileStream.h"
#include "stream/UMemoryStream.h"
#include "stream/UWin32Text.h"
#include "tests/package/UFileStreamPlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <windows.h>

TNotRegularFiles::TNotRegularFiles(const TTempFolder& Folder)
{
  const std::string Pipe = "\\\\.\\pipe\\" + Folder.Path().filename().string();
  const HANDLE Server = CreateNamedPipeW(Utf8ToUtf16(Pipe).c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                         nullptr);
  if (Server == INVALID_HANDLE_VALUE)
    throw std::runtime_error("CreateNamedPipeW failed: " + SystemMessage(GetLastError()));
  FKept.reset(Server, CloseHandle);
  Files = {{Pipe, "a named pipe"}, {"\\\\.\\NUL", "a device"}};
}

namespace {

const std::uint8_t Key[32] = {0x5e, 0x01, 0x9a};
const std::uint8_t IV[16] = {0x77};

// While a package is open for loading, nothing can open it: neither a second
// load nor another program that would read it. Once closed, it loads.
TEST(FileStreamWin32, APackageBeingLoadedCannotBeOpenedAgain)
{
  TTempFolder Folder;
  const std::string Path =
      Folder.Write("package.fwu", MakePackage({std::vector<std::uint8_t>(500, 0x42), 0, 0, "shared", ""}, Key, IV));
  TMemoryStream BinFile;
  {
    TFileStream Loading(Path);
    EXPECT_THAT([&] { LoadPackage(Path, BinFile, Key, IV); },
                testing::ThrowsMessage<std::runtime_error>("Cannot open file \"" + Path + "\". " +
                                                           SystemMessage(ERROR_SHARING_VIOLATION)));
    const HANDLE Reader = CreateFileW(Utf8ToUtf16(Path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(Reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (Reader != INVALID_HANDLE_VALUE)
      CloseHandle(Reader);
  }
  EXPECT_EQ(LoadPackage(Path, BinFile, Key, IV).VersionText, "shared");
}

}  // namespace
