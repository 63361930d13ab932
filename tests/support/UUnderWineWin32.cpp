#include "tests/support/UUnderWine.h"

#include <windows.h>

// Wine's own system library has an entry point that Windows' has not.
bool UnderWine()
{
  const HMODULE System = GetModuleHandleW(L"ntdll.dll");
  return System != nullptr && GetProcAddress(System, "wine_get_version") != nullptr;
}
