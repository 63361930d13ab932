// A folder of a test's or a benchmark's own under the system's temporary
// folder, removed with everything in it when the object goes. Names and paths are UTF-8 on every
// system, as the package loader takes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A path from its UTF-8 text, and back.
std::filesystem::path PathFromUtf8(const std::string& Text);
std::string Utf8Path(const std::filesystem::path& Path);

class TTempFolder {
public:
  // Where the folder is made: in the system's temporary folder, or in memory
  // (/dev/shm, where there is such a tmpfs; else the former), so that the
  // disk's write-back of a benchmark's files does not land on the next run.
  enum class TPlace { System, Memory };

  explicit TTempFolder(TPlace Place = TPlace::System);
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& Name) const { return FPath / PathFromUtf8(Name); }
  // The path of Name (which may name subfolders, with "/") in the folder,
  // with the system's own separators.
  std::string File(const std::string& Name) const;
  // Writes Bytes to the file Name in the folder; returns its path.
  std::string Write(const std::string& Name, const std::vector<std::uint8_t>& Bytes) const;
  // The content of the file Name in the folder; empty when there is none.
  std::vector<std::uint8_t> Read(const std::string& Name) const;

private:
  std::filesystem::path FPath;
};

