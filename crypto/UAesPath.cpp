/*
 * Picks the fastest AES path the processor supports on first use and keeps the choice in one
 * process-wide atomic, which DefaultAesPath reads and SelectAesPath replaces after a support
 * check.
 */
#include "crypto/UAesPath.h"

#include "crypto/UAesNi.h"
#include "crypto/UAesVaes.h"

#include <atomic>
#include <stdexcept>

namespace {

TAesPath FastestAesPath()
{
  if (AesVaesSupported())
    return TAesPath::Vaes;
  return AesNiSupported() ? TAesPath::AesNi : TAesPath::Portable;
}

std::atomic<TAesPath>& SelectedPath()
{
  // Initialised on the first call, so the default is worked out once; concurrent first callers
  // wait for it.
  static std::atomic<TAesPath> Path{FastestAesPath()};
  return Path;
}

}  // namespace

bool AesPathSupported(TAesPath Path)
{
  switch (Path) {
  case TAesPath::AesNi:
    return AesNiSupported();
  case TAesPath::Vaes:
    return AesVaesSupported();
  default:
    return true;
  }
}

TAesPath DefaultAesPath() { return SelectedPath().load(std::memory_order_relaxed); }

void RequireAesPath(TAesPath Path)
{
  if (AesPathSupported(Path))
    return;
  throw std::invalid_argument(Path == TAesPath::Vaes ? "This processor has no AES instructions on 256-bit registers"
                                                     : "This processor has no AES instructions");
}

void SelectAesPath(TAesPath Path)
{
  // Checked before the store, so a refused path leaves the current selection as it was.
  RequireAesPath(Path);
  SelectedPath().store(Path, std::memory_order_relaxed);
}

const char* AesPathName(TAesPath Path)
{
  switch (Path) {
  case TAesPath::AesNi:
    return "AES-NI";
  case TAesPath::Vaes:
    return "VAES-256";
  default:
    return "portable";
  }
}
