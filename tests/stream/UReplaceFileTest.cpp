#include "stream/UReplaceFile.h"

#include "tests/support/UTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Content(const std::filesystem::path& Path)
{
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ReplaceFileContent, PutsTheWholeFileInPlaceOfTheOldOne)
{
  TTempFolder Folder;
  const auto Name = Folder / "run.json";
  std::ofstream(Name) << "the old report, longer than the new one";
  EXPECT_EQ(ReplaceFileContent(Name, "{}\n"), "");
  EXPECT_EQ(Content(Name), "{}\n");
  EXPECT_FALSE(std::filesystem::exists(Folder / "run.json.part"));
}

// Whichever step fails, the temporary file goes and the name keeps what it had.
TEST(ReplaceFileContent, ThatFailsLeavesNoTemporaryFileAndTheOldOneAsItWas)
{
  TTempFolder Folder;
  std::filesystem::create_directories(Folder / "a-folder" / "inside");
  struct TCase {
    std::filesystem::path Name;  // the write of the temporary file or the rename fails
    std::filesystem::path Temporary;
  };
  for (const TCase& Case : {TCase{Folder / "missing" / "run.json", Folder / "missing" / "run.json.part"},
                            TCase{Folder / "a-folder", Folder / "a-folder.part"}}) {
    SCOPED_TRACE(Case.Name.string());
    EXPECT_NE(ReplaceFileContent(Case.Name, "{}\n"), "");
    EXPECT_FALSE(std::filesystem::exists(Case.Temporary));
  }
  EXPECT_FALSE(std::filesystem::exists(Folder / "missing"));
  EXPECT_TRUE(std::filesystem::is_directory(Folder / "a-folder" / "inside"));
}
