// What this x86 processor, and the operating system for the wide
// registers, let the program use. x86 and x86-64 builds only.
#pragma once

#include <string>

// The AES instructions (AES-NI).
bool X86HasAes();

// Carry-less multiplication on 128-bit registers (PCLMULQDQ), with SSSE3
// for its byte shuffles.
bool X86HasClmul();

// The AES instructions on 256-bit registers (VAES with AES-NI and AVX2), and
// an operating system that saves those registers.
bool X86HasVaes256();

// Carry-less multiplication on 256-bit registers (VPCLMULQDQ with PCLMULQDQ,
// SSSE3 and AVX2), and an operating system that saves those registers.
bool X86HasClmul256();

// AVX-512 F, and an operating system that saves the 512-bit registers.
bool X86HasAvx512();

// Carry-less multiplication on 512-bit registers (VPCLMULQDQ with AVX-512
// F and BW), and an operating system that saves those registers.
bool X86HasClmul512();

// The processor's name as it gives it, and which of the features above it
// has, for benchmark output: "<name>: AES-NI PCLMULQDQ AVX2 VAES
// VPCLMULQDQ, no AVX-512", say.
std::string X86Description();
