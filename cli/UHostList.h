// The devices of one run, as the technician names them: on the command line
// and in a hosts file (one a line; blank lines and "#" comments skipped).
// Each is read as the window reads an address: four decimal numbers, or a
// host name.
#pragma once

#include <string>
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

// The hosts in the order given. Raises EUsage when there is none, when an
// address is refused (four numbers from 0 to 255, or a name) and when two
// entries name the same device ("10.0.0.010" is "10.0.0.10"): one device
// never gets two uploads at once.
std::vector<std::string> CheckHosts(const std::vector<THostEntry>& Entries);
