// Packages for the command-line updater's tests, made with the build's key
// and IV, as the updater loads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TTestPackage {
  std::filesystem::path Path;
  std::vector<std::uint8_t> Body;  // what a device must store: payload, checksum, footer tag
};

// A package of a payload of Size pseudo-random bytes. Kind 0 and variant 0:
// "Zarno Main", stored as "zarno.bin".
TTestPackage WriteTestPackage(const std::filesystem::path& Path, std::size_t Size, std::uint8_t Kind = 0,
                              std::uint8_t Variant = 0, const std::string& VersionText = "2.2.0 test");

// Bytes of a file, to compare with what a package was made of.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& Path);
void WriteBytes(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes);
