// What the benchmarks print first, so that figures from two machines can be
// told apart: the processor with the features the fast paths need, and the
// AES and checksum paths it runs, the default of each named.
#pragma once

#include <string>

// "Processor: <name>: AES-NI ... , no AVX-512" (or "not x86"), then a line
// of the AES paths and one of the checksum paths, each ending in a newline.
std::string MachineText();
