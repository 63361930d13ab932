// Paths of this system that are no regular files, for the tests of what
// refuses them (the package loader); each system's own in
// UNotRegularFilesPosix.cpp and UNotRegularFilesWin32.cpp.
#pragma once

#include "tests/support/UTempFolder.h"

#include <memory>
#include <string>
#include <vector>

struct TNotRegularFile {
  std::string Path;
  const char* Kind;  // as the refusal names it: "a named pipe", "a device"
};

// Folders aside; made in Folder where they need making; what keeps them there
// lives as long as the object.
class TNotRegularFiles {
public:
  explicit TNotRegularFiles(const TTempFolder& Folder);
  std::vector<TNotRegularFile> Files;

private:
  std::shared_ptr<void> FKept;
};
