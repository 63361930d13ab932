/*
 * Makes a randomly named folder, reads and writes files in it and removes it in the destructor.
 * Names come in through PathFromUtf8 and paths go out through Utf8Path, so the text stays UTF-8
 * even where the system's narrow strings have another encoding.
 */
#include "tests/support/UTempFolder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

std::filesystem::path PathFromUtf8(const std::string& Text)
{
  return fs::path(std::u8string(Text.begin(), Text.end()));
}

std::string Utf8Path(const std::filesystem::path& Path)
{
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

TTempFolder::TTempFolder(TPlace Place)
{
  const fs::path Base =
      Place == TPlace::Memory && fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::random_device Random;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const std::uint64_t Id = (std::uint64_t{Random()} << 32) | Random();
    char Name[32];
    std::snprintf(Name, sizeof Name, "zarno-test-%016llx", static_cast<unsigned long long>(Id));
    FPath = Base / Name;
    // False means that the name is taken, which leads to another try; other errors throw.
    if (fs::create_directory(FPath))
      return;
  }
  throw std::runtime_error("cannot make a temporary folder in " + Utf8Path(Base));
}

TTempFolder::~TTempFolder()
{
  // With an error code remove_all reports a failure without throwing, which in a destructor would
  // end the program.
  std::error_code Ignored;
  fs::remove_all(FPath, Ignored);
}

std::string TTempFolder::File(const std::string& Name) const
{
  return Utf8Path((FPath / PathFromUtf8(Name)).make_preferred());
}

std::string TTempFolder::Write(const std::string& Name, const std::vector<std::uint8_t>& Bytes) const
{
  std::ofstream Out(FPath / PathFromUtf8(Name), std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  // Closing flushes the buffer, so the check below also sees a write that fails only then.
  Out.close();
  if (!Out)
    throw std::runtime_error("cannot write " + File(Name));
  return File(Name);
}

std::vector<std::uint8_t> TTempFolder::Read(const std::string& Name) const
{
  std::ifstream In(FPath / PathFromUtf8(Name), std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}
