#include "crypto/UAesPath.h"

#include "crypto/UAesNi.h"

#include <atomic>
#include <stdexcept>

namespace {

std::atomic<TAesPath>& SelectedPath()
{
  static std::atomic<TAesPath> Path{AesNiSupported() ? TAesPath::AesNi : TAesPath::Portable};
  return Path;
}

}  // namespace

TAesPath DefaultAesPath() { return SelectedPath().load(std::memory_order_relaxed); }

void SelectAesPath(TAesPath Path)
{
  if (Path == TAesPath::AesNi && !AesNiSupported())
    throw std::invalid_argument("This processor has no AES instructions");
  SelectedPath().store(Path, std::memory_order_relaxed);
}

const char* AesPathName(TAesPath Path) { return Path == TAesPath::AesNi ? "AES-NI" : "portable"; }
