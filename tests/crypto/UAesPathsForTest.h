// The AES paths this processor can run, for tests that run every path.
#pragma once

#include "crypto/UAesNi.h"
#include "crypto/UAesPath.h"

#include <ostream>
#include <string>
#include <vector>

inline std::vector<TAesPath> AvailableAesPaths()
{
  std::vector<TAesPath> Paths{TAesPath::Portable};
  if (AesNiSupported())
    Paths.push_back(TAesPath::AesNi);
  return Paths;
}

inline std::string AesPathTestName(TAesPath Path) { return Path == TAesPath::AesNi ? "AesNi" : "Portable"; }

inline void PrintTo(TAesPath Path, std::ostream* Out) { *Out << AesPathName(Path); }
