#include "cpu/UX86Features.h"

#include <cstdint>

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
  __cpuid(Max, 0);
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
                        Leaf1Osxsave = 1u << 27;
// CPUID leaf 7, EBX and ECX.
constexpr std::uint32_t Leaf7Avx512F = 1u << 16, Leaf7Avx512Bw = 1u << 30, Leaf7Vpclmulqdq = 1u << 10;
// XCR0: SSE, AVX, opmask, upper halves of ZMM0-15, ZMM16-31.
constexpr std::uint64_t Avx512State = 0xE6;

}  // namespace

bool X86HasAes() { return AllSet(Cpuid(1).Ecx, Leaf1Aes); }

bool X86HasClmul() { return AllSet(Cpuid(1).Ecx, Leaf1Pclmulqdq | Leaf1Ssse3); }

bool X86HasClmul512()
{
  if (!AllSet(Cpuid(1).Ecx, Leaf1Pclmulqdq | Leaf1Ssse3 | Leaf1Osxsave))
    return false;
  const TCpuidRegs Leaf7 = Cpuid(7);
  return AllSet(Leaf7.Ebx, Leaf7Avx512F | Leaf7Avx512Bw) && AllSet(Leaf7.Ecx, Leaf7Vpclmulqdq) &&
         (SavedState() & Avx512State) == Avx512State;
}
