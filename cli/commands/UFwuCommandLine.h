// The command line of zarno-fwu: its commands, their options and
// their help texts.
#pragma once

#include "cli/run/UWavePlan.h"
#include "cli/device/URetry.h"
#include "cli/device/UVerifyRun.h"
#include "net/UDeviceProtocol.h"
#include "version/UVersionScan.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

enum class TFwuCommand { Versions, Send, Inspect, Scan };

struct TFwuOptions {
  TFwuCommand Command = TFwuCommand::Versions;
  std::string Package;
  std::vector<std::string> Hosts;
  std::string HostsFile;
  int Jobs = 8;
  bool Json = false;
  std::uint16_t UdpPort = DeviceVersionPort;  // the device's version responder (versions)
  std::uint16_t FtpPort = DeviceFtpPort;      // the device's FTP server (send)
  // The FTP client's time-outs in ms when given; its own otherwise.
  std::optional<int> ReplyTimeoutMs;
  std::optional<int> DataConnectTimeoutMs;
  std::optional<int> TransferTimeoutMs;

  // send --verify: the versions read again after the upload until they change.
  bool Verify = false;
  int VerifyTimeoutS = static_cast<int>(TVerifySettings::DefaultTimeout.count());  // from the device's confirmation on
  int VerifyIntervalMs = static_cast<int>(TVerifySettings::DefaultFirstPause.count());  // the first pause; each
                                                                                      // further one doubles
  std::optional<std::array<int, 3>> ExpectMain;  // "verified" means exactly these, when set
  std::optional<int> ExpectCop;

  // scan: the ranges named (none: the networks of this PC's adapters) and
  // the pace of its handshakes, in datagrams a second.
  std::vector<std::string> Ranges;
  int ScanRate = TScanSettings::DefaultRate;

  // Tries, the run's report, and sending again to the devices of a report
  // that did not end well.
  int Retries = 0;              // send
  std::chrono::milliseconds RetryPause = TRetrySettings::DefaultPause;  // send: between two tries of a device
  std::string ReportFile;       // versions, send: empty for none
  std::string OnlyFailed;       // send: the report whose failed devices are sent to

  // A rollout (send): nothing for the devices that report the expected
  // versions, a dry run, and waves that stop the run after too many failures.
  bool SkipCurrent = false;
  bool DryRun = false;
  std::string WavesText;      // as given; empty: one wave of every device
  std::vector<TWaveSize> Waves;
  std::string MaxFailedText;  // as given; empty: no limit
  std::optional<TWaveSize> MaxFailed;
};

// zarno-fwu's command line (without the program's name) into Options: the
// command that was named and its options, the texts of --waves and
// --max-failed read. Returns nothing when the program goes on, else its exit
// status once the help, the version or the usage error has been printed
// (ParseToolCommandLine); raises EUsage when no command was named or the
// options do not go together. The parser (CLI11) is made in its unit alone:
// its header costs each unit that includes it seconds of compiling, and
// every command includes this one for TFwuOptions.
std::optional<int> ParseFwuCommandLine(const std::vector<std::string>& Arguments, TFwuOptions& Options,
                                       std::ostream& Out, std::ostream& Err);
