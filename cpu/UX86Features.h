// What this x86 processor, and the operating system for the wide
// registers, let the program use. x86 and x86-64 builds only.
#pragma once

// The AES instructions (AES-NI).
bool X86HasAes();

// Carry-less multiplication on 128-bit registers (PCLMULQDQ), with SSSE3
// for its byte shuffles.
bool X86HasClmul();

// Carry-less multiplication on 512-bit registers (VPCLMULQDQ with AVX-512
// F and BW), and an operating system that saves those registers.
bool X86HasClmul512();
