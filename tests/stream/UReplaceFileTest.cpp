#include "stream/UReplaceFile.h"

#include "stream/UReplaceFileSystem.h"
#include "tests/support/UTempFolder.h"

#ifdef _WIN32
#include "stream/UWin32Text.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::string Content(const std::filesystem::path& Path)
{
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Whatever the folder holds besides Kept: a temporary file left behind shows here.
std::vector<std::string> OtherNames(const std::filesystem::path& Folder, const std::vector<std::string>& Kept)
{
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    if (std::find(Kept.begin(), Kept.end(), Entry.path().filename().string()) == Kept.end())
      Names.push_back(Entry.path().filename().string());
  return Names;
}

}  // namespace

TEST(ReplaceFileContent, PutsTheWholeFileInPlaceOfTheOldOne)
{
  TTempFolder Folder;
  const auto Name = Folder / "run.json";
  std::ofstream(Name) << "the old report, longer than the new one";
  EXPECT_EQ(ReplaceFileContent(Name, "{}\n"), "");
  EXPECT_EQ(Content(Name), "{}\n");
  EXPECT_EQ(OtherNames(Folder.Path(), {"run.json"}), std::vector<std::string>{});
}

// The old file is never written into: another name of it keeps the old text,
// and a link where a fixed temporary name would be is not followed.
TEST(ReplaceFileContent, NeverWritesThroughTheOldFileNorALink)
{
  TTempFolder Folder;
  const auto Name = Folder / "run.json";
  std::ofstream(Name) << "the old report";
  std::error_code NoHardLinks;
  std::filesystem::create_hard_link(Name, Folder / "second-name.json", NoHardLinks);
  std::ofstream(Folder / "victim") << "not to be touched";
  std::error_code NoLinks;
  std::filesystem::create_symlink(Folder / "victim", Folder / "run.json.part", NoLinks);

  EXPECT_EQ(ReplaceFileContent(Name, "{}\n"), "");
  EXPECT_EQ(Content(Name), "{}\n");
  if (!NoHardLinks) {
    EXPECT_EQ(Content(Folder / "second-name.json"), "the old report");
  }
  EXPECT_EQ(Content(Folder / "victim"), "not to be touched");
  if (!NoLinks) {
    EXPECT_TRUE(std::filesystem::is_symlink(Folder / "run.json.part"));
  }
}

// The new file is made only where nothing is: a name that is taken, by a
// file or by a link, is never opened, and the next name is tried.
TEST(WriteNewTemporary, NeverOpensANameThatIsTaken)
{
  TTempFolder Folder;
  std::ofstream(Folder / "taken.part") << "somebody's file";
  std::ofstream(Folder / "victim") << "not to be touched";
  std::error_code NoLinks;
  std::filesystem::create_symlink(Folder / "victim", Folder / "link.part", NoLinks);
  const std::vector<std::filesystem::path> Names{Folder / "taken.part", Folder / "link.part", Folder / "free.part"};
  std::size_t Tries = 0;
  const TNewTemporary New = WriteNewTemporary(Folder.Path(), "run.json", "{}\n",
                                              [&](const std::filesystem::path&, const std::filesystem::path&) {
                                                return Names[std::min(Tries++, Names.size() - 1)];
                                              });
  // Where the system makes no links (Wine), the link's name is free.
  const std::filesystem::path Free = NoLinks ? Folder / "link.part" : Folder / "free.part";
  EXPECT_EQ(New.Failure, "");
  EXPECT_EQ(New.Path, Free);
  EXPECT_EQ(Tries, NoLinks ? 2u : 3u);
  EXPECT_EQ(Content(Free), "{}\n");
  EXPECT_EQ(Content(Folder / "taken.part"), "somebody's file");
  EXPECT_EQ(Content(Folder / "victim"), "not to be touched");
  if (!NoLinks) {
    EXPECT_TRUE(std::filesystem::is_symlink(Folder / "link.part"));
  }
}

// Whichever step fails, the temporary file goes and the name keeps what it had.
TEST(ReplaceFileContent, ThatFailsLeavesNoTemporaryFileAndTheOldOneAsItWas)
{
  TTempFolder Folder;
  std::filesystem::create_directories(Folder / "a-folder" / "inside");
  struct TCase {
    std::filesystem::path Name;  // the creation of the temporary file fails, or the name is a folder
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
  EXPECT_EQ(OtherNames(Folder.Path(), {"a-folder"}), std::vector<std::string>{});
}

// The system's own words for a folder that is not there.
std::string NoSuchFolderText()
{
#ifdef _WIN32
  return SystemMessage(3);  // ERROR_PATH_NOT_FOUND
#else
  return std::make_error_code(std::errc::no_such_file_or_directory).message();
#endif
}

// A failure says the system's reason, not only that it failed.
TEST(ReplaceFileContent, ThatFailsSaysTheSystemsReason)
{
  TTempFolder Folder;
  const std::string Failure = ReplaceFileContent(Folder / "missing" / "run.json", "{}\n");
  EXPECT_NE(Failure.find(NoSuchFolderText()), std::string::npos) << Failure;
}
