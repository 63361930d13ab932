// The command line of the device simulator.
#pragma once

#include "net/UDeviceProtocol.h"

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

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
};

// Describes the simulator's command line in App, bound to Options. A value
// that the simulator cannot take fails the parse with a one-line reason
// (CLI::ValidationError), as does a second misbehaviour.
void DescribeSimulatorCommandLine(CLI::App& App, TSimulatorOptions& Options);
