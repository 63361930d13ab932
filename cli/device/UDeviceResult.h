// What the command-line updater found out about one device: the step it
// reached, how that ended, and what it says about it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

enum class TStep {
  Versions,  // the version query over UDP
  Connect,   // the FTP connection and login
  Upload,    // "PORT", "STOR" and the image on the data connection
  Confirm,   // the whole image taken; waiting for the device's final reply
  Verify,    // the versions read again after the upload (--verify)
};

enum class TOutcome {
  Done,
  Failed,
  Cancelled,
  Verified,  // done, and the versions read after the upload prove it (--verify)
  Found,     // scan: answered the handshake, but its versions could not be read
};

struct TDeviceVersions {
  std::array<int, 3> Main{0, 0, 0};  // major, minor, build; 0.0.0: an old device firmware
  int Cop = 0;

  // The device answered without its main version, as old firmware does.
  bool Old() const { return Main == std::array<int, 3>{0, 0, 0}; }
  // "2.1.0", or "Old version".
  std::string MainText() const;
  // "2.1.0 / 12", as a verified result shows it.
  std::string ShortText() const;

  bool operator==(const TDeviceVersions&) const = default;
};

struct TDeviceResult {
  std::string Host;
  TStep Step = TStep::Connect;  // the step it ended in
  TOutcome Outcome = TOutcome::Failed;
  std::optional<TDeviceVersions> Versions;  // a version query that succeeded
  std::optional<TDeviceVersions> VersionsAfter;  // read again after the upload (--verify)
  std::int64_t Bytes = 0;                   // of the image, taken for sending
  double Seconds = 0;
  std::string Error;   // what went wrong and, where the cause is known, what to do
  std::string Detail;  // the client's own description of the failure, if any
  bool SystemLimit = false;  // failed for want of files or sockets of this PC, not for the device

  // Tries (--retries) and what the run's report (--report) tells of the device.
  int Tries = 1;
  // Failed the network's way (no answer, not reached, the connection lost or
  // broken off) before the device had the whole image: another try is safe.
  bool Retryable = false;
  std::string LocalAddress;  // this PC's address that reached the device (scan, send); empty when none did
};
