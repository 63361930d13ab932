// What "zarno-fwu inspect" tells of a package: its sizes, its checksum, its
// type and version text, the name it is stored under, and whether the
// updater takes it, with the loader's own text when it does not. Nothing
// read from a package whose checksum fails is shown: it is not what was
// packed (another key, or no package at all).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// Writes the report to Out and returns whether the package loads. Raises the
// loader's std::runtime_error "Cannot open file ..." (with the system's
// reason) when the file cannot be opened.
bool InspectPackage(const std::string& Path, std::ostream& Out, const std::uint8_t (&Key)[32],
                    const std::uint8_t (&IV)[16]);

