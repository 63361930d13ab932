// What the file stream meets differently on each system, for the loader's
// tests; defined beside each system's own tests of it
// (UFileStreamPosixTest.cpp, UFileStreamWin32Test.cpp).
#pragma once

#include "tests/support/USystemText.h"
#include "tests/support/UTempFolder.h"

#include <memory>
#include <string>
#include <vector>

struct TNotRegularFile {
  std::string Path;
  const char* Kind;  // as the refusal names it: "a named pipe", "a device"
};

// Paths of this system that are no regular files (folders aside), made in
// Folder where they need making; what keeps them there lives as long as the
// object.
class TNotRegularFiles {
public:
  explicit TNotRegularFiles(const TTempFolder& Folder);
  std::vector<TNotRegularFile> Files;

private:
  std::shared_ptr<void> FKept;
};
