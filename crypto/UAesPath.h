// Which AES code the package cipher runs: the portable table-driven code,
// the processor's AES instructions on 128-bit registers (AES-NI), or its
// CBC decryption on 256-bit registers (VAES, with AES-NI for the single
// blocks and the rest of a message). All give identical results.
#pragma once

enum class TAesPath { Portable, AesNi, Vaes };

inline constexpr TAesPath AllAesPaths[] = {TAesPath::Portable, TAesPath::AesNi, TAesPath::Vaes};

// False for a path this processor (or build) does not run.
bool AesPathSupported(TAesPath Path);

// The path a new cipher takes: the fastest the processor runs (VAES, then
// AES-NI, then the portable code), unless a test or benchmark has selected
// another with SelectAesPath.
TAesPath DefaultAesPath();

// Sets the path of ciphers made from now on. Raises std::invalid_argument
// for a path that AesPathSupported() refuses.
void SelectAesPath(TAesPath Path);

// Raises std::invalid_argument "This processor has no AES instructions"
// (or "... on 256-bit registers") for a path it does not run.
void RequireAesPath(TAesPath Path);

// The name of a path for test and benchmark output ("portable", "AES-NI",
// "VAES-256").
const char* AesPathName(TAesPath Path);
