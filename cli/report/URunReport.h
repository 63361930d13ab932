// The run's report (--report FILE): one JSON document for the whole run, the
// package and every device, written whole or not at all; and its reading
// back, for sending again to the devices that did not end well
// (--only-failed). Never holds the FTP password, the key or the IV.
#pragma once

#include "cli/device/UDeviceResult.h"
#include "cli/device/UHostList.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TReportedPackage {
  std::string File;    // the path, made absolute, so that the report finds it from anywhere
  std::string Sha256;  // of the file's bytes, 64 lowercase hexadecimal digits
  std::string Type;    // "Zarno Main"...
  std::string RemoteName;
  std::string Version;  // the version text, ISO 8859-1 bytes as they are in the package
  std::int64_t Size = 0;       // of the file
  std::int64_t ImageSize = 0;  // of the image that goes to a device
};

struct TRunFacts {
  std::string Command;  // "send" or "versions"
  std::chrono::system_clock::time_point Started;
  std::chrono::system_clock::time_point Ended;
  std::optional<TReportedPackage> Package;  // none for "versions"
  bool Verify = false;                      // the devices' versions were read again after the upload
  // What the run expected (--expect-main, --expect-cop; none: new
  // versions): what --skip-current and --verify held the devices to, and
  // what --only-failed takes back from the report.
  std::optional<std::array<int, 3>> ExpectMain;
  std::optional<int> ExpectCop;
  // A rollout (send): a dry run, nothing for current devices, and the waves.
  bool DryRun = false;
  bool SkipCurrent = false;
  std::string MaxFailed;  // as given; empty: none
  struct TWave {
    std::size_t Devices = 0;
    std::size_t Failed = 0;
    std::optional<std::chrono::system_clock::time_point> Started;  // none: never begun
    std::optional<std::chrono::system_clock::time_point> Ended;
  };
  std::vector<TWave> Waves;  // none for "versions"
  std::optional<int> StoppedAfterWave;
};

// A package file's path made absolute, and the SHA-256 and the size of its
// bytes, read in pieces. Raises std::runtime_error naming the file when it
// cannot be read.
TReportedPackage PackageFileFacts(const std::string& Path);

// "2026-12-16T23:34:45Z".
std::string IsoUtcText(std::chrono::system_clock::time_point Time);

// The document; Devices and Results in the same order.
std::string RunReportText(const TRunFacts& Run, const std::vector<TNamedDevice>& Devices,
                          const std::vector<TDeviceResult>& Results);

// Writes the document to a temporary file beside Path and renames it over
// Path; what went wrong, in one line, or empty. Nothing is left behind when it fails.
std::string WriteRunReport(const std::string& Path, const TRunFacts& Run, const std::vector<TNamedDevice>& Devices,
                           const std::vector<TDeviceResult>& Results);

// What --only-failed takes from a report: the devices that did not end well,
// as given then, and the package.
struct TFailedDevices {
  // Every device, as given, that did not end well: whose outcome was not
  // "done" (not "verified", when the run verified) or "current". A dry run's
  // "would-send" is taken: those devices have not had the image.
  std::vector<std::string> Hosts;
  std::size_t Devices = 0;         // of the whole report
  std::optional<TReportedPackage> Package;  // File and Sha256 only
  // How that run proved its devices, for a redo that proves as much.
  bool Verify = false;
  std::optional<std::array<int, 3>> ExpectMain;
  std::optional<int> ExpectCop;
};

// Raises EUsage naming Option and the file when it cannot be read, is no
// JSON, or is no report of zarno-fwu.
TFailedDevices ReadFailedDevices(const std::string& Path, const std::string& Option);
