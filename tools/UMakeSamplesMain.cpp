// zarno-make-samples: writes one sample package of each package type into
// the folder it is given, with the package key and IV of this build, for
// trying the updater against the simulator. A build-time program: the build
// runs it with the development settings only, and does not install it.
#include "package/UPackageType.h"
#include "package/UPackageWriter.h"

#include <ZarnoBuildSettings.h>

#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char Program[] = "zarno-make-samples";

// "KRZ Main" -> "krz-main-demo.fwu".
std::string SampleName(const TPackageType& Type)
{
  std::string Name;
  for (const char* Letter = Type.TypeText; *Letter != 0; ++Letter)
    Name += *Letter == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*Letter)));
  return Name + "-demo.fwu";
}

TPackageContent SampleContent(const TPackageType& Type)
{
  TPackageContent Content;
  Content.Kind = Type.Kind;
  Content.Variant = Type.Variant;
  Content.VersionText = Type.Kind == PackageKindMain ? "2.2.0 demo" : "13 demo";
  const std::string Line = std::string("Demo image of a ") + Type.TypeText + " firmware, version " +
                           Content.VersionText + ". Not firmware: for the device simulator only.\n";
  for (int Count = 0; Count < 40; ++Count)
    Content.Payload.insert(Content.Payload.end(), Line.begin(), Line.end());
  return Content;
}

void WriteFile(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Data)
{
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  File.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
  File.close();
  if (!File)
    throw std::runtime_error("cannot write \"" + Path.string() + "\"");
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "Usage: " << Program << " FOLDER" << std::endl;
    return 2;
  }
  try {
    const std::filesystem::path Folder(argv[1]);
    std::filesystem::create_directories(Folder);
    for (const TPackageType& Type : PackageTypes()) {
      const std::filesystem::path Path = Folder / SampleName(Type);
      WriteFile(Path, MakePackage(SampleContent(Type), ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV));
      std::cout << "Sample package " << Path.string() << " (" << Type.TypeText << ")" << std::endl;
    }
    return 0;
  } catch (const std::exception& Error) {
    std::cerr << Program << ": " << Error.what() << std::endl;
    return 1;
  }
}
