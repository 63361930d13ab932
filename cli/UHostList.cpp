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

// One text per device: its four numbers, or its name in lower case.
std::string DeviceKey(const std::string& Host, const std::optional<TIPv4Octets>& Octets)
{
  if (Octets)
    return std::to_string((*Octets)[0]) + "." + std::to_string((*Octets)[1]) + "." + std::to_string((*Octets)[2]) +
           "." + std::to_string((*Octets)[3]);
  std::string Key = Host;
  std::transform(Key.begin(), Key.end(), Key.begin(),
                 [](unsigned char C) { return static_cast<char>(C >= 'A' && C <= 'Z' ? C + 32 : C); });
  return Key;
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
  if (std::ferror(File.get()))
    CannotRead(Path, errno);

  std::vector<THostEntry> Entries;
  std::size_t LineNumber = 0;
  for (std::size_t Start = 0; Start <= Text.size(); ++LineNumber) {
    const std::size_t End = std::min(Text.find('\n', Start), Text.size());
    std::string Line = Text.substr(Start, End - Start);
    Start = End + 1;
    Line.erase(std::min(Line.find('#'), Line.size()));
    Line.erase(0, std::min(Line.find_first_not_of(Blanks), Line.size()));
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

std::vector<std::string> CheckHosts(const std::vector<THostEntry>& Entries)
{
  if (Entries.empty())
    throw EUsage("no device given: name its address, or a hosts file with --hosts FILE");
  std::vector<std::string> Hosts;
  std::map<std::string, const THostEntry*> Seen;
  for (const THostEntry& Entry : Entries) {
    std::optional<TIPv4Octets> Octets;
    try {
      Octets = ParseDeviceAddress(Entry.Host);
    } catch (const EDeviceAddressError& Error) {
      throw EUsage(Entry.Origin.empty() ? std::string(Error.what()) : Entry.Origin + ": " + Error.what());
    }
    const auto [Earlier, New] = Seen.emplace(DeviceKey(Entry.Host, Octets), &Entry);
    if (!New) {
      const std::string First = Where(*Earlier->second);
      throw EUsage("the device " + Entry.Host + " is named twice (" +
                   (First == Where(Entry) ? First : First + " and " + Where(Entry)) + "): each device is updated once");
    }
    Hosts.push_back(Entry.Host);
  }
  return Hosts;
}
