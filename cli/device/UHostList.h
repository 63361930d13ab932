// The devices of one run, as the technician names them: on the command line
// and in a hosts file (one a line; blank lines and "#" comments skipped).
// Each is read as the window reads an address: four decimal numbers, or a
// host name, which is looked up once, before anything is sent.
#pragma once

#include "net/UDeviceLookup.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

struct THostEntry {
  std::string Host;
  std::string Origin;  // "hosts.txt line 3"; empty for the command line
};

// The hosts of a hosts file, trimmed, with the line each came from; a UTF-8
// byte order mark at its start is skipped. The file is read as a package is:
// a regular file only, opened without waiting. Raises EUsage naming the file
// and the reason when it cannot be read, is no regular file or is larger
// than any list of devices (1 MiB), and naming the line when one is longer
// than 4 KiB, holds more than one host, or holds what no host holds (a port,
// an IPv6 address, a range, a character no host name has).
std::vector<THostEntry> ReadHostsFile(const std::string& Path);

// A device of the run: as the technician named it, and the one address that
// every step with it uses.
struct TNamedDevice {
  std::string Host;                    // as given; what the reports show
  std::optional<TIPv4Octets> Address;  // empty when Host is a name the look-up did not find
  std::error_code LookUpError;         // then why not
};

// The devices in the order given, each name looked up once, through LookUp.
// Raises EUsage when there is none, when a host has the form of none (a
// port, an IPv6 address, a range...), when an address is refused (four
// numbers from 0 to 255, or a name) and when two entries name the same device
// ("10.0.0.010" is "10.0.0.10"; a name is its address): one device never gets
// two uploads at once. A name that is not found is no misuse: that device
// fails on its own, and the others go on.
std::vector<TNamedDevice> CheckHosts(const std::vector<THostEntry>& Entries,
                                     const TNameLookUp& LookUp = SystemNameLookUp);
