// What the command-line updater found out about one device: the step it
// reached, how that ended, and what it says about it.
#pragma once

#include "version/UDeviceVersions.h"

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
  Current,     // reports the expected versions already: sent nothing (--skip-current)
  NotStarted,  // its wave did not start: an earlier one had too many failures (--max-failed)
  WouldSend,   // a dry run's: a send would upload to it (--dry-run)
  Found,       // scan: answered the handshake, but its versions could not be read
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
  int Wave = 0;              // send: the number of its wave, from 1 on; 0 for versions and scan
};
