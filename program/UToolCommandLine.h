// What every command-line program of the project does with its command
// line: -h and --help print the usage to standard output, --version the
// version, both with exit status 0; a usage error prints one line that names
// the problem to standard error, with exit status 2.
#pragma once

#include "ZarnoVersion.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The parser alone is declared: the units that make a program's parser
// include CLI11 themselves, whose header costs each unit seconds of
// compiling.
namespace CLI {
class App;
}

// "Zarno FW Updater v" and the product's version.
inline constexpr const auto& ProductVersion = ZarnoVersion::Caption;

// "--version", which prints "<program> (<ProductVersion>)".
void AddVersionFlag(CLI::App& App);

// Parses Arguments (without the program's name) into App. Returns nothing
// when the program goes on, else its exit status once the help, the version
// or the usage error has been printed.
std::optional<int> ParseToolCommandLine(CLI::App& App, const std::vector<std::string>& Arguments,
                                        std::ostream& Out, std::ostream& Err);

// Prints "<program>: <Problem>" as one line to Err; returns 2.
int ReportUsageError(const std::string& Program, std::string Problem, std::ostream& Err);
