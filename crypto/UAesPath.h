// Which AES code the package cipher runs: the portable table-driven code or
// the processor's AES instructions. Both give identical results.
#pragma once

enum class TAesPath { Portable, AesNi };

// The path a new cipher takes: AES-NI when the processor has it, unless a
// test or benchmark has selected another with SelectAesPath.
TAesPath DefaultAesPath();

// Sets the path of ciphers made from now on. Raises std::invalid_argument
// for AesNi when AesNiSupported() is false.
void SelectAesPath(TAesPath Path);

// The name of a path for test and benchmark output ("portable", "AES-NI").
const char* AesPathName(TAesPath Path);
