#include "cli/device/UHostList.h"

#include "cli/device/UHostText.h"
#include "cli/device/UTextEscape.h"
#include "program/UUsageError.h"
#include "net/UDeviceAddress.h"
#include "stream/UFileKind.h"
#include "stream/UFileStream.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

const char Blanks[] = " \t\r\v\f";

std::string Where(const THostEntry& Entry)
{
  return Entry.Origin.empty() ? std::string("the command line") : Entry.Origin;
}

// Far above any rack: 1 MiB names some 50 000 devices, and a line of 4 KiB
// holds the longest host name with a long comment. A file beyond them is not
// a list of devices, and is refused before it fills the memory.
constexpr std::int64_t MaxFileSize = 1024 * 1024;
constexpr std::size_t MaxLineLength = 4096;
// Notepad begins its UTF-8 files with it.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void CannotRead(const std::string& Path, const std::string& Reason)
{
  throw EUsage("cannot read the hosts file \"" + PrintableText(Path) + "\": " + Reason);
}

// Why a path did not open or read as a file: what it names when it is no
// regular file, else the file stream's words without the path they repeat
// ("Cannot open file \"/full/path\". No such file or directory").
std::string FailureReason(const std::string& Path, const std::string& StreamText)
{
  std::error_code Error;
  const std::filesystem::path Name(std::u8string(Path.begin(), Path.end()));
  if (const std::string Kind = NotAFileKind(std::filesystem::status(Name, Error).type()); !Kind.empty())
    return "it is " + Kind + ", not a plain file";
  const std::size_t End = StreamText.rfind("\". ");
  return End == std::string::npos ? StreamText : StreamText.substr(End + 3);
}

// The whole file: a regular file only, opened without waiting for anything
// (a named pipe with no writer, a device that never ends are refused at once).
std::string ReadHostsText(const std::string& Path)
{
  std::optional<TFileStream> File;
  try {
    File.emplace(Path);
  } catch (const std::runtime_error& Error) {
    CannotRead(Path, FailureReason(Path, Error.what()));
  }
  const auto TooLarge = [&] { CannotRead(Path, "it is larger than 1 MiB, far more than a list of devices"); };
  std::string Text;
  try {
    if (File->Size() > MaxFileSize)
      TooLarge();
    std::vector<char> Buffer(64 * 1024);
    // The size is checked again as it is read: the file may grow meanwhile.
    for (std::int64_t Length; (Length = File->Read(Buffer.data(), static_cast<std::int64_t>(Buffer.size()))) > 0;) {
      Text.append(Buffer.data(), static_cast<std::size_t>(Length));
      if (static_cast<std::int64_t>(Text.size()) > MaxFileSize)
        TooLarge();
    }
  } catch (const EUsage&) {
    throw;
  } catch (const std::runtime_error& Error) {
    CannotRead(Path, FailureReason(Path, Error.what()));
  }
  if (Text.starts_with(ByteOrderMark))
    Text.erase(0, ByteOrderMark.size());
  return Text;
}

std::string LowerCase(std::string Text)
{
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return static_cast<char>(C >= 'A' && C <= 'Z' ? C + 32 : C); });
  return Text;
}

// What keeps Host from being a device's host, said with where it stands.
void CheckHostForm(const std::string& Host, const std::string& Origin)
{
  if (const std::optional<std::string> Fault = HostTextFault(Host))
    throw EUsage((Origin.empty() ? std::string() : Origin + ": ") + "\"" + PrintableText(Host) +
                 "\" is not a device address: " + *Fault);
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
  const std::string Text = ReadHostsText(Path);
  std::vector<THostEntry> Entries;
  std::size_t LineNumber = 0;
  for (std::size_t Start = 0; Start <= Text.size(); ++LineNumber) {
    const std::size_t End = std::min(Text.find('\n', Start), Text.size());
    std::string Line = Text.substr(Start, End - Start);
    Start = End + 1;
    const std::string Origin = PrintableText(Path) + " line " + std::to_string(LineNumber + 1);
    if (Line.size() > MaxLineLength)
      throw EUsage(Origin + ": the line is longer than " + std::to_string(MaxLineLength) +
                   " bytes, far more than a host name");
    Line.erase(std::min(Line.find('#'), Line.size()));
    Line.erase(0, std::min(Line.find_first_not_of(Blanks), Line.size()));
    Line.erase(Line.find_last_not_of(Blanks) + 1);
    if (Line.empty())
      continue;
    if (Line.find_first_of(Blanks) != std::string::npos)
      throw EUsage(Origin + ": one host a line, not \"" + PrintableText(Line) + "\"");
    CheckHostForm(Line, Origin);
    Entries.push_back({Line, Origin});
  }
  return Entries;
}

std::vector<TNamedDevice> CheckHosts(const std::vector<THostEntry>& Entries, const TNameLookUp& LookUp)
{
  if (Entries.empty())
    throw EUsage("no device given: name its address, or a hosts file with --hosts FILE");
  // Every text is read before any name is looked up, so that a misspelt
  // address is told at once; a host from the command line meets the rules of
  // form that ReadHostsFile applied to each line of a hosts file.
  std::vector<std::optional<TIPv4Octets>> Numbers;
  for (const THostEntry& Entry : Entries) {
    if (Entry.Origin.empty())
      CheckHostForm(Entry.Host, Entry.Origin);
    try {
      Numbers.push_back(ParseDeviceAddress(Entry.Host, TLeadingZeros::Refused));
    } catch (const EDeviceAddressError& Error) {
      throw EUsage(Entry.Origin.empty() ? std::string(Error.what()) : Entry.Origin + ": " + Error.what());
    }
  }

  std::vector<TNamedDevice> Devices;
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
