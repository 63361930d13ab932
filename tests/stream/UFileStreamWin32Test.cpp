// The file stream on Windows: the share mode that keeps a package to the one
// load reading it.
#include "stream/UFileStream.h"
#include "stream/UWin32Text.h"
#include "tests/support/UTempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <windows.h>

namespace {

// While a file is open for reading, nothing can open it: neither a second
// stream nor another program that would read it. Once closed, it opens.
TEST(FileStreamWin32, AFileBeingReadCannotBeOpenedAgain)
{
  TTempFolder Folder;
  const std::string Path = Folder.Write("package.fwu", std::vector<std::uint8_t>(500, 0x42));
  {
    TFileStream Reading(Path);
    EXPECT_THAT([&] { TFileStream Again(Path); },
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
  EXPECT_EQ(TFileStream(Path).Size(), 500);
}

}  // namespace
