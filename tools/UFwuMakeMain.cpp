// zarno-fwu-make: makes a firmware package from a payload file with the
// package key and IV of this build. Prints nothing secret.
#include "UPackageMaker.h"

#include "package/UPackageLoader.h"
#include "package/UZarnoCRC32.h"

#include <ZarnoBuildSettings.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

const char Usage[] =
    "usage: zarno-fwu-make PAYLOAD KIND VARIANT VERSION OUTPUT\n"
    "  PAYLOAD  the firmware image file\n"
    "  KIND     0 main firmware, 1 co-processor firmware\n"
    "  VARIANT  0 Zarno line, 1 KRZ line\n"
    "  VERSION  version text, at most 30 bytes\n"
    "  OUTPUT   the package file to write (*.fwu)\n";

std::uint8_t ParseBit(const char* Text, const char* Name)
{
  if (std::strcmp(Text, "0") == 0)
    return 0;
  if (std::strcmp(Text, "1") == 0)
    return 1;
  throw std::invalid_argument(std::string(Name) + " must be 0 or 1");
}

std::vector<std::uint8_t> ReadFile(const std::string& Name)
{
  std::ifstream In(Name, std::ios::binary);
  if (!In)
    throw std::runtime_error("Cannot open file \"" + Name + "\" for reading");
  std::vector<std::uint8_t> Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad())
    throw std::runtime_error("Cannot read file \"" + Name + "\"");
  return Data;
}

void WriteFile(const std::string& Name, const std::vector<std::uint8_t>& Data)
{
  std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
  Out.close();
  if (!Out)
    throw std::runtime_error("Cannot write file \"" + Name + "\"");
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 6) {
    std::fputs(Usage, stderr);
    return 2;
  }
  try {
    InitCRC32Table();
    TPackageContent Content;
    Content.Kind = ParseBit(argv[2], "KIND");
    Content.Variant = ParseBit(argv[3], "VARIANT");
    Content.VersionText = argv[4];
    if (Content.VersionText.size() > PackageVersionTextSize)
      throw std::invalid_argument("VERSION has more than 30 bytes");
    Content.Payload = ReadFile(argv[1]);
    const std::uint64_t PackageSize = Content.Payload.size() + 8 + PackageTrailerSize;
    if (PackageSize >= static_cast<std::uint64_t>(PackageSizeLimit))
      throw std::invalid_argument("the package would be 2 GiB or larger");
    WriteFile(argv[5], MakePackage(Content, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV));
    std::printf("%s: %llu bytes, payload %zu bytes\n", argv[5],
                static_cast<unsigned long long>(PackageSize), Content.Payload.size());
    return 0;
  } catch (const std::invalid_argument& Error) {
    std::fprintf(stderr, "zarno-fwu-make: %s\n%s", Error.what(), Usage);
    return 2;
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "zarno-fwu-make: %s\n", Error.what());
    return 1;
  }
}
