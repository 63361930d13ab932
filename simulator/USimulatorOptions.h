// The command line of the device simulator.
#pragma once

#include "net/UDeviceProtocol.h"
#include "version/UDeviceVersions.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

enum class TVersionMisbehaviour {
  None,
  Silence,  // no answer to anything
  Repeat,   // the first RepeatCount handshakes of each query get the repeat code
  Skip,     // every handshake gets the skip code
};

struct TSimulatorOptions {
  std::string Address = "127.0.0.1";
  std::uint16_t UdpPort = DeviceVersionPort;  // 0: a free port, reported in the ready file
  std::uint16_t FtpPort = DeviceFtpPort;
  std::string StoreFolder = "zarno-device-uploads";
  std::uint8_t Main[3] = {2, 1, 0};
  std::uint8_t Cop = 12;
  bool OldReply = false;  // the short reply without the main version
  TVersionMisbehaviour Misbehaviour = TVersionMisbehaviour::None;
  int RepeatCount = 0;
  std::string ReadyFile;  // written with the two ports once both listen
  // >= 0 stalls each image after this many bytes until the client speaks or
  // goes on the control connection, so that tests cut an upload surely
  // mid-way.
  std::int64_t StallDataAfter = -1;

  // The device taking an image: set, a good image it kept changes the
  // versions it reports this long after the upload, once it has restarted
  // (RestartTime without an answer). Unset: images change nothing.
  std::optional<std::chrono::milliseconds> ApplyAfter;
  std::chrono::milliseconds RestartTime{2000};
  // The versions a main image, or a co-processor image, brings; unset: the
  // current ones with the minor number (the co-processor version) raised by one.
  std::optional<std::array<std::uint8_t, 3>> NextMain;
  std::optional<std::uint8_t> NextCop;
  // Bytes per second the data connection is read at, as over a slow link; 0: as fast as it comes.
  std::int64_t LinkRate = 0;

  // Main and Cop, as the version query reads them from the full reply.
  TDeviceVersions Versions() const { return {{Main[0], Main[1], Main[2]}, Cop}; }
};

// The simulator's command line (without the program's name) into Options.
// Returns nothing when the simulator goes on, else its exit status once the
// help, the version or the usage error has been printed
// (ParseToolCommandLine). A value that the simulator cannot take fails the
// parse with a one-line reason, as does a second misbehaviour. The parser
// (CLI11) is made in its unit alone, so that the entry point compiles
// without it.
std::optional<int> ParseSimulatorCommandLine(const std::vector<std::string>& Arguments, TSimulatorOptions& Options,
                                             std::ostream& Out, std::ostream& Err);
