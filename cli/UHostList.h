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

// The hosts of a hosts file, trimmed, with the line each came from. Raises
// EUsage naming the file and the system's reason when it cannot be read,
// and naming the line when one holds more than one host.
std::vector<THostEntry> ReadHostsFile(const std::string& Path);

// The hosts in the order given. Raises EUsage when there is none, when an
// address is refused (four numbers from 0 to 255, or a name) and when two
// entries name the same device ("10.0.0.010" is "10.0.0.10"): one device
// never gets two uploads at once.
std::vector<std::string> CheckHosts(const std::vector<THostEntry>& Entries);
