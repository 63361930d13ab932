/*
 * Reads the hosts file into entries and turns entries into the devices of a run, each named once.
 * ReadHostsFile strips comments and blanks and notes the line of each host. CheckHosts then works
 * in two passes: it parses every text first, and only then looks up names and compares. A
 * malformed entry or a duplicate raises EUsage, while a failed look-up is stored with its device
 * and the rest go on.
 */
#include "cli/UHostList.h"

#include "net/UDeviceAddress.h"
#include "cli/UUsageError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <system_error>

namespace {

const char Blanks[] = " \t\r\v\f";

std::string Where(const THostEntry& Entry)
{
  return Entry.Origin.empty() ? std::string("the command line") : Entry.Origin;
}

[[noreturn]] void CannotRead(const std::string& Path, int Error)
{
  throw EUsage("cannot read the hosts file \"" + Path + "\": " + std::generic_category().message(Error));
}

std::string LowerCase(std::string Text)
{
  // Changes A to Z only, whatever the locale: 'A' is 65 and becomes 97, 'a'.
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return static_cast<char>(C >= 'A' && C <= 'Z' ? C + 32 : C); });
  return Text;
}

// Both entries, where they differ, and where they stand.
[[noreturn]] void NamedTwice(const std::string& Device, const THostEntry& First, const THostEntry& Second)
{
  const std::string As = First.Host == Second.Host ? "" : ", as " + First.Host + " and as " + Second.Host;
  const std::string Places = Where(First) == Where(Second) ? Where(First) : Where(First) + " and " + Where(Second);
  throw EUsage("the device " + Device + " is named twice" + As + " (" + Places + "): each device is updated once");
}

}  // namespace

std::vector<THostEntry> ReadHostsFile(const std::string& Path)
{
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(Path.c_str(), "rb"), &std::fclose);
  if (!File)
    CannotRead(Path, errno);
  std::string Text;
  char Buffer[4096];
  for (std::size_t Length; (Length = std::fread(Buffer, 1, sizeof Buffer, File.get())) > 0;)
    Text.append(Buffer, Length);
  // fread returns 0 both at the end and on an error; without this test a half-read file would pass
  // for a shorter list.
  if (std::ferror(File.get()))
    CannotRead(Path, errno);

  std::vector<THostEntry> Entries;
  std::size_t LineNumber = 0;
  // For "a\nb" Start goes 0, 2, 4 and stops past the size of 3. A final newline yields one more
  // empty line, which is skipped.
  for (std::size_t Start = 0; Start <= Text.size(); ++LineNumber) {
    const std::size_t End = std::min(Text.find('\n', Start), Text.size());
    std::string Line = Text.substr(Start, End - Start);
    Start = End + 1;
    // find gives npos when there is no '#', and erase would throw on that; the size erases
    // nothing.
    Line.erase(std::min(Line.find('#'), Line.size()));
    Line.erase(0, std::min(Line.find_first_not_of(Blanks), Line.size()));
    // On an empty line npos + 1 wraps to 0, which is a valid position.
    Line.erase(Line.find_last_not_of(Blanks) + 1);
    if (Line.empty())
      continue;
    const std::string Origin = Path + " line " + std::to_string(LineNumber + 1);
    if (Line.find_first_of(Blanks) != std::string::npos)
      throw EUsage(Origin + ": one host a line, not \"" + Line + "\"");
    Entries.push_back({Line, Origin});
  }
  return Entries;
}

std::vector<TNamedDevice> CheckHosts(const std::vector<THostEntry>& Entries, const TNameLookUp& LookUp)
{
  if (Entries.empty())
    throw EUsage("no device given: name its address, or a hosts file with --hosts FILE");
  // Every text is read before any name is looked up, so that a misspelt
  // address is told at once.
  std::vector<std::optional<TIPv4Octets>> Numbers;
  for (const THostEntry& Entry : Entries) {
    try {
      Numbers.push_back(ParseDeviceAddress(Entry.Host));
    } catch (const EDeviceAddressError& Error) {
      throw EUsage(Entry.Origin.empty() ? std::string(Error.what()) : Entry.Origin + ": " + Error.what());
    }
  }

  std::vector<TNamedDevice> Devices;
  // Both maps point into Entries, so a message can quote the earlier entry and its place.
  std::map<std::string, const THostEntry*> Names;  // in lower case
  std::map<TIPv4Octets, const THostEntry*> Addresses;
  for (std::size_t I = 0; I < Entries.size(); ++I) {
    const THostEntry& Entry = Entries[I];
    TNamedDevice Device{Entry.Host, Numbers[I], {}};
    if (!Device.Address) {
      const auto [Earlier, New] = Names.emplace(LowerCase(Entry.Host), &Entry);
      if (!New)
        NamedTwice(Entry.Host, *Earlier->second, Entry);
      try {
        Device.Address = LookUpDevice(Entry.Host, LookUp);
      } catch (const std::system_error& Error) {
        Device.LookUpError = Error.code();
      }
    }
    // Catches a name and a number, or two names, that lead to one address. A device whose look-up
    // failed has no address and was compared by name only.
    if (Device.Address) {
      const auto [Earlier, New] = Addresses.emplace(*Device.Address, &Entry);
      if (!New)
        NamedTwice(Earlier->second->Host == Entry.Host ? Entry.Host : AddressText(*Device.Address),
                   *Earlier->second, Entry);
    }
    Devices.push_back(std::move(Device));
  }
  return Devices;
}
