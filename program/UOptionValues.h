// The values that options of more than one program take, read one way: a
// version of three numbers and a time in seconds. Each refusal is a
// CLI::ValidationError whose message names the option, the form it takes
// and the text given, as a usage error prints it.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

// "2.1.0": three numbers from 0 to 255 of one to three digits each, joined by
// "." (major, minor, build), as the version query reads them; none when Text
// is no such version.
std::optional<std::array<int, 3>> ReadVersionText(const std::string& Text);
// The same, for an option: a refusal names it.
std::array<int, 3> ParseVersionOption(const std::string& Text, const std::string& Option);

// Seconds from 0 to an hour, to the millisecond: "2", "0.25", "3600".
std::chrono::milliseconds ParseSecondsOption(const std::string& Text, const std::string& Option);
