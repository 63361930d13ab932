// The AES paths this processor can run, for tests that run every path.
#pragma once

#include "crypto/UAesPath.h"

#include <ostream>
#include <string>
#include <vector>

inline std::vector<TAesPath> AvailableAesPaths()
{
  std::vector<TAesPath> Paths;
  for (TAesPath Path : AllAesPaths)
    if (AesPathSupported(Path))
      Paths.push_back(Path);
  return Paths;
}

inline std::string AesPathTestName(TAesPath Path)
{
  switch (Path) {
  case TAesPath::AesNi:
    return "AesNi";
  case TAesPath::Vaes:
    return "Vaes";
  default:
    return "Portable";
  }
}

inline void PrintTo(TAesPath Path, std::ostream* Out) { *Out << AesPathName(Path); }
