// zarno-fwu-make: makes a firmware package from a payload file with the
// package key and IV of this build. Prints nothing secret.
#include "program/UToolCommandLine.h"
#include "package/UPackageLayout.h"
#include "package/UPackageWriter.h"
#include "stream/UNewFile.h"

#include <CLI/CLI.hpp>

#include <ZarnoBuildSettings.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

const char Program[] = "zarno-fwu-make";

using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Error is an errno value, which generic_category turns into the system's text for it.
[[noreturn]] void Fail(const std::string& What, const std::string& Name, int Error)
{
  throw std::runtime_error("cannot " + What + " \"" + Name + "\": " + std::generic_category().message(Error));
}

std::vector<std::uint8_t> ReadPayload(const std::string& Name)
{
  // Cleared so that a failure that sets no errno is not reported with the reason of some earlier
  // call.
  errno = 0;
  // The unique_ptr calls fclose only for a pointer that is not null, so a failed open needs no
  // care of its own.
  const TFile File(std::fopen(Name.c_str(), "rb"), &std::fclose);
  if (!File)
    Fail("read the payload", Name, errno);
  std::vector<std::uint8_t> Data;
  std::uint8_t Buffer[65536];
  // A short read is still appended: 70000 bytes arrive as 65536 and then 4464. The loop ends on a
  // count of 0, which means the end of the file or an error; only ferror tells them apart.
  for (std::size_t Length; (Length = std::fread(Buffer, 1, sizeof Buffer, File.get())) > 0;)
    Data.insert(Data.end(), Buffer, Buffer + Length);
  if (std::ferror(File.get()))
    Fail("read the payload", Name, errno);
  return Data;
}

// Without Force an existing file is left alone: the check and the creation
// are one step of the system's.
void WritePackage(const std::string& Name, const std::vector<std::uint8_t>& Data, bool Force)
{
  // The EEXIST test below relies on this: a value left from before would pass for an existing
  // file.
  errno = 0;
  TFile File(Force ? std::fopen(Name.c_str(), "wb") : CreateNewFile(Name), &std::fclose);
  if (!File && errno == EEXIST)
    throw std::runtime_error("\"" + Name + "\" exists already: give --force to replace it");
  if (!File)
    Fail("write", Name, errno);
  // The close counts as part of the write, because buffered bytes may reach the disk only then and
  // fail there. release() gives up ownership first, so that the file is not closed twice; after a
  // short fwrite the close is skipped here and left to the unique_ptr.
  if (std::fwrite(Data.data(), 1, Data.size(), File.get()) != Data.size() || std::fclose(File.release()) != 0)
    Fail("write", Name, errno);
}

}  // namespace

int main(int argc, char** argv)
{
  std::string PayloadFile, VersionText, OutputFile;
  // Read as int and checked to be 0 or 1, so the later casts to a byte lose nothing.
  int Kind = 0, Variant = 0;
  bool Force = false;
  CLI::App App("Makes a firmware package (*.fwu) from a payload file, enciphered with the package key and IV of this "
               "build.",
               Program);
  AddVersionFlag(App);
  App.add_option("PAYLOAD", PayloadFile, "The firmware image file")->required();
  App.add_option("KIND", Kind, "0 main firmware, 1 co-processor firmware")->required()->check(CLI::IsMember({0, 1}));
  App.add_option("VARIANT", Variant, "0 Zarno line, 1 KRZ line")->required()->check(CLI::IsMember({0, 1}));
  // One text for the help, the validator's description and its error, so the three cannot disagree
  // about the limit.
  const std::string VersionLimit = std::to_string(PackageVersionTextSize) + " bytes";
  App.add_option("VERSION", VersionText, "Version text, at most " + VersionLimit)
      ->required()
      ->check(CLI::Validator(
          [VersionLimit](std::string& Text) {
            // An empty string accepts the value, any other is the error shown. The limit counts
            // bytes, not characters: a letter that UTF-8 writes in two bytes uses up two.
            return Text.size() > PackageVersionTextSize ? "it has more than " + VersionLimit : std::string();
          },
          "", "at most " + VersionLimit));
  App.add_option("OUTPUT", OutputFile, "The package file to write (*.fwu)")->required();
  App.add_flag("-f,--force", Force, "Replace OUTPUT if it exists");
  // A status means that the program ends here with it; without one, the variables above hold the
  // parsed arguments.
  if (const std::optional<int> Status = ParseToolCommandLine(App, {argv + 1, argv + argc}, std::cout, std::cerr))
    return *Status;

  try {
    TPackageContent Content;
    Content.Kind = static_cast<std::uint8_t>(Kind);
    Content.Variant = static_cast<std::uint8_t>(Variant);
    Content.VersionText = VersionText;
    // The payload is read whole before OUTPUT is opened, so a payload that cannot be read leaves
    // an existing package as it was, even with --force.
    Content.Payload = ReadPayload(PayloadFile);
    // Only a warning: the package is still made, and the exit status stays 0 if the rest succeeds.
    if (Content.Payload.empty())
      std::cerr << Program << ": warning: the payload \"" << PayloadFile
                << "\" is empty: the package holds no firmware, only its checksum and footer tag" << std::endl;
    // Compared in 64 bits and before MakePackage, so a package over the limit is neither built nor
    // written. A size equal to the limit is refused too.
    const std::uint64_t PackageSize = PackageSizeOf(Content.Payload.size());
    if (PackageSize >= static_cast<std::uint64_t>(PackageSizeLimit))
      throw std::runtime_error("the package would be 2 GiB or larger");
    // MakePackage has finished before WritePackage starts, so an exception from it comes before
    // OUTPUT is created or emptied.
    WritePackage(OutputFile, MakePackage(Content, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV),
                 Force);
    std::cout << OutputFile << ": " << PackageSize << " bytes, payload " << Content.Payload.size() << " bytes"
              << std::endl;
    return 0;
  } catch (const std::exception& Error) {
    std::cerr << Program << ": " << Error.what() << std::endl;
    return 1;
  }
}
