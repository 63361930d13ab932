#include "cpu/UX86Features.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include <immintrin.h>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define ZARNO_XSAVE_TARGET
#else
#include <cpuid.h>
#define ZARNO_XSAVE_TARGET __attribute__((target("xsave")))
#endif

namespace {

struct TCpuidRegs {
  std::uint32_t Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
};

// CPUID of Leaf, sub-leaf 0; all zero when the processor has no such leaf.
TCpuidRegs Cpuid(unsigned Leaf)
{
  TCpuidRegs R;
#if defined(_MSC_VER) && !defined(__clang__)
  int Max[4] = {};
  __cpuid(Max, static_cast<int>(Leaf & 0x80000000u));
  if (static_cast<unsigned>(Max[0]) < Leaf)
    return R;
  int Regs[4] = {};
  __cpuidex(Regs, static_cast<int>(Leaf), 0);
  R = {static_cast<std::uint32_t>(Regs[0]), static_cast<std::uint32_t>(Regs[1]), static_cast<std::uint32_t>(Regs[2]),
       static_cast<std::uint32_t>(Regs[3])};
#else
  unsigned A = 0, B = 0, C = 0, D = 0;
  if (__get_cpuid_count(Leaf, 0, &A, &B, &C, &D))
    R = {A, B, C, D};
#endif
  return R;
}

// The register state the operating system saves (XCR0); only to be read
// when CPUID says OSXSAVE.
ZARNO_XSAVE_TARGET std::uint64_t SavedState() { return _xgetbv(0); }

bool AllSet(std::uint32_t Value, std::uint32_t Bits) { return (Value & Bits) == Bits; }

// CPUID leaf 1, ECX.
constexpr std::uint32_t Leaf1Pclmulqdq = 1u << 1, Leaf1Ssse3 = 1u << 9, Leaf1Aes = 1u << 25,
                        Leaf1Osxsave = 1u << 27, Leaf1Avx = 1u << 28;
// CPUID leaf 7, EBX and ECX.
constexpr std::uint32_t Leaf7Avx2 = 1u << 5, Leaf7Avx512F = 1u << 16, Leaf7Avx512Bw = 1u << 30,
                        Leaf7Vaes = 1u << 9, Leaf7Vpclmulqdq = 1u << 10;
// XCR0: SSE and AVX (the upper halves of YMM0-15).
constexpr std::uint64_t Avx256State = 0x06;
// XCR0: SSE, AVX, opmask, upper halves of ZMM0-15, ZMM16-31.
constexpr std::uint64_t Avx512State = 0xE6;

// AVX2 with the leaf-7 ECX bits Leaf7Bits, leaf-1 ECX bits Leaf1Bits, and an
// operating system that saves the 256-bit registers.
bool Has256(std::uint32_t Leaf1Bits, std::uint32_t Leaf7Bits)
{
  if (!AllSet(Cpuid(1).Ecx, Leaf1Bits | Leaf1Avx | Leaf1Osxsave))
    return false;
  const TCpuidRegs Leaf7 = Cpuid(7);
  return AllSet(Leaf7.Ebx, Leaf7Avx2) && AllSet(Leaf7.Ecx, Leaf7Bits) && (SavedState() & Avx256State) == Avx256State;
}

}  // namespace

bool X86HasAes() { return AllSet(Cpuid(1).Ecx, Leaf1Aes); }

bool X86HasClmul() { return AllSet(Cpuid(1).Ecx, Leaf1Pclmulqdq | Leaf1Ssse3); }

bool X86HasVaes256() { return Has256(Leaf1Aes, Leaf7Vaes); }

bool X86HasClmul256() { return Has256(Leaf1Pclmulqdq | Leaf1Ssse3, Leaf7Vpclmulqdq); }

bool X86HasAvx512()
{
  return AllSet(Cpuid(1).Ecx, Leaf1Osxsave) && AllSet(Cpuid(7).Ebx, Leaf7Avx512F) &&
         (SavedState() & Avx512State) == Avx512State;
}

bool X86HasClmul512()
{
  if (!AllSet(Cpuid(1).Ecx, Leaf1Pclmulqdq | Leaf1Ssse3 | Leaf1Osxsave))
    return false;
  const TCpuidRegs Leaf7 = Cpuid(7);
  return AllSet(Leaf7.Ebx, Leaf7Avx512F | Leaf7Avx512Bw) && AllSet(Leaf7.Ecx, Leaf7Vpclmulqdq) &&
         (SavedState() & Avx512State) == Avx512State;
}

std::string X86Description()
{
  std::string Name;
  if (Cpuid(0x80000000).Eax >= 0x80000004)
    for (unsigned Leaf = 0x80000002; Leaf <= 0x80000004; ++Leaf) {
      const TCpuidRegs R = Cpuid(Leaf);
      char Part[17] = {};
      std::memcpy(Part, &R.Eax, 4);
      std::memcpy(Part + 4, &R.Ebx, 4);
      std::memcpy(Part + 8, &R.Ecx, 4);
      std::memcpy(Part + 12, &R.Edx, 4);
      Name += Part;
    }
  while (!Name.empty() && Name.back() == ' ')
    Name.pop_back();
  std::string Text = (Name.empty() ? std::string("x86") : Name) + ":";
  const std::uint32_t Leaf1 = Cpuid(1).Ecx;
  const bool Avx2 = AllSet(Leaf1, Leaf1Avx | Leaf1Osxsave) && AllSet(Cpuid(7).Ebx, Leaf7Avx2) &&
                    (SavedState() & Avx256State) == Avx256State;
  const std::pair<const char*, bool> Features[] = {
      {"AES-NI", X86HasAes()}, {"PCLMULQDQ", X86HasClmul()},        {"AVX2", Avx2},
      {"VAES", X86HasVaes256()}, {"VPCLMULQDQ", X86HasClmul256()}, {"AVX-512", X86HasAvx512()},
  };
  for (const auto& [Feature, Has] : Features)
    if (Has)
      Text += std::string(" ") + Feature;
  if (!X86HasAvx512())
    Text += ", no AVX-512";
  return Text;
}
