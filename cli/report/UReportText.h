// The texts that every kind of report shares: sizes, rates, the line that
// says how a device ended, and the count of outcomes.
#pragma once

#include "cli/device/UDeviceResult.h"
#include "cli/report/UReport.h"

#include <cstdint>
#include <string>
#include <vector>

// "812 bytes", "4.0 KiB", "16.0 MiB".
std::string SizeText(std::int64_t Bytes);
// "12.3 MiB/s"; "-" when no time passed.
std::string RateText(std::int64_t Bytes, double Seconds);
// "main firmware 2.1.0, co-processor 12"; the main firmware of an old
// device reads "Old version". A device that a scan found adds ", reached from
// 192.168.1.5", the address of this PC that reached it.
std::string VersionsText(const TDeviceVersions& Versions);
// How the device ended, without its host: "done, 16.0 MiB in 1.30 s (12.3
// MiB/s)", "main firmware ...", "verified: 2.1.0 / 12 → 2.2.0 / 12" (before and
// after the upload), "failed at connect: <error> (<detail>)", "cancelled at upload".
std::string ResultText(const TDeviceResult& Result);
// ", after 2 tries" behind a result that took more than one; empty otherwise.
std::string TriesText(const TDeviceResult& Result);
// The line of a try that failed and is tried again: "try 1 of 3 failed at
// connect: <error> (<detail>); trying again".
std::string RetryText(const TDeviceResult& Failed, int NextTry, int Tries);
// "20 devices: 18 done, 2 failed."; "20 devices: 20 verified." (outcomes that no device had are left out).
std::string SummaryText(const std::vector<TDeviceResult>& Results);

// "Wave 1 of 3: 1 device."; "Wave 1 of 3 ended: 1 device, 0 failed."; and
// for the wave that stops the run, why no further wave starts.
std::string WaveBegunText(const TWaveEvent& Wave);
std::string WaveEndedText(const TWaveEvent& Wave);
// A scan's: every device that answered is found, "20 found: 19 with versions,
// 1 without versions." (a count that is 0 left out; "cancelled" after them).
std::string ScanSummaryText(const std::vector<TDeviceResult>& Results);
// A scan's progress on a terminal: "probed 1200 of 65534 addresses, 3 found,
// about 12 s left".
std::string ScanProgressText(std::size_t Probed, std::size_t Total, std::size_t Found, double SecondsLeft);
// Which of the two a report closes with.
using TSummaryText = std::string (*)(const std::vector<TDeviceResult>&);
