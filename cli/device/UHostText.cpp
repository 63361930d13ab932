#include "cli/device/UHostText.h"

#include "cli/device/UTextEscape.h"

#include <algorithm>

namespace {

bool IsHexDigit(char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }

// Letters, digits, "-" and "." make a host name; "_" is no part of one, but
// resolvers take it and some networks name their machines with it.
bool InHostName(char C)
{
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-' || C == '.' ||
         C == '_';
}

// Two colons or more, or brackets, and nothing but hex digits and dots
// besides: "fe80::1", "[::1]:21", "::ffff:10.0.0.1".
bool LooksLikeIPv6(std::string_view Text)
{
  if (Text.starts_with('['))
    return true;
  if (std::count(Text.begin(), Text.end(), ':') < 2)
    return false;
  return std::all_of(Text.begin(), Text.end(), [](char C) { return IsHexDigit(C) || C == ':' || C == '.' || C == '%'; });
}

// "10.0.0.1-10.0.0.9", "10.0.0.1-9": no host name is only digits, dots and dashes.
bool IsDashRange(std::string_view Text)
{
  return Text.find('-') != std::string_view::npos &&
         std::all_of(Text.begin(), Text.end(), [](char C) { return (C >= '0' && C <= '9') || C == '.' || C == '-'; });
}

std::string Quoted(std::string_view Text) { return "\"" + PrintableText(Text) + "\""; }

}  // namespace

std::optional<std::string> HostTextFault(std::string_view Text)
{
  if (LooksLikeIPv6(Text))
    return std::string("it is an IPv6 address; the devices take IPv4 addresses only");
  if (const std::size_t Colon = Text.find(':'); Colon != std::string_view::npos)
    return "it holds a port (" + Quoted(Text.substr(Colon)) +
           "); every device is reached on the ports of --ftp-port and --udp-port";
  if (const std::size_t Slash = Text.find('/'); Slash != std::string_view::npos)
    return "it is a range (" + Quoted(Text.substr(Slash)) + "); name each device on a line of its own";
  if (IsDashRange(Text))
    return "it is a range (" + Quoted(Text.substr(Text.find('-'))) + "); name each device on a line of its own";
  for (std::size_t Pos = 0; Pos < Text.size(); ++Pos)
    if (!InHostName(Text[Pos])) {
      // The whole character, not its first byte, when it is one of UTF-8.
      const std::size_t Length = std::max<std::size_t>(Utf8SequenceLength(Text, Pos), 1);
      return "it holds " + Quoted(Text.substr(Pos, Length)) +
             ", which no host name holds (letters, digits, \"-\" and \".\")";
    }
  return std::nullopt;
}
