// What only POSIX shows of replacing a file whole: names that are no regular
// files made in the test's folder (a device node as root), and a write cut
// by the limit of a file's size.
#include "stream/UReplaceFile.h"

#include "tests/support/UTempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

std::string Content(const std::filesystem::path& Path)
{
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The limit of a file's size, lowered for the test's time and set back after
// it; SIGXFSZ ignored meanwhile, so that the write fails with EFBIG instead
// of ending the process.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes)
  {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    FOldAction = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Lower = FOld;
    Lower.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &Lower);
  }
  ~TFileSizeLimit()
  {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldAction);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit FOld{};
  void (*FOldAction)(int) = SIG_DFL;
};

}  // namespace

// Only a regular file is replaced: a named pipe, a device, a folder or a
// symbolic link keeps what it is, and the file behind the link its text.
TEST(ReplaceFileContentPosix, RefusesWhatIsNoRegularFile)
{
  TTempFolder Folder;
  std::ofstream(Folder / "behind-the-link") << "kept";
  std::filesystem::create_symlink(Folder / "behind-the-link", Folder / "link.json");
  std::filesystem::create_directory(Folder / "folder.json");
  ASSERT_EQ(::mkfifo(Folder.File("pipe.json").c_str(), 0600), 0);
  struct TCase {
    std::string Name;
    const char* Says;
    std::filesystem::file_type Type;
  };
  std::vector<TCase> Cases = {{"link.json", "is a symbolic link", std::filesystem::file_type::symlink},
                              {"folder.json", "is a folder", std::filesystem::file_type::directory},
                              {"pipe.json", "is a named pipe", std::filesystem::file_type::fifo}};
  // The null device's numbers, made in the test's folder: a device of the
  // system's own is never put at stake.
  if (::mknod(Folder.File("null.json").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
    Cases.push_back({"null.json", "is a device", std::filesystem::file_type::character});
  else
    std::printf("No device node made (%s): that row is left out\n", std::strerror(errno));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Failure = ReplaceFileContent(Folder / Case.Name, "{}\n");
    EXPECT_NE(Failure.find(Case.Says), std::string::npos) << Failure;
    EXPECT_EQ(std::filesystem::symlink_status(Folder / Case.Name).type(), Case.Type);
  }
  EXPECT_EQ(Content(Folder / "behind-the-link"), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}),
            static_cast<std::ptrdiff_t>(Cases.size() + 1));
}

// A write cut short by the limit of a file's size leaves the old file as it
// was and no temporary file, and says why.
TEST(ReplaceFileContentPosix, CutByTheFileSizeLimitLeavesTheOldFile)
{
  TTempFolder Folder;
  const auto Name = Folder / "run.json";
  std::ofstream(Name) << "the old report";
  std::string Failure;
  {
    const TFileSizeLimit Limit(1000);
    Failure = ReplaceFileContent(Name, std::string(5000, 'x'));
  }
  EXPECT_NE(Failure.find(std::strerror(EFBIG)), std::string::npos) << Failure;
  EXPECT_EQ(Content(Name), "the old report");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1);
}
