// A Zarno device on one PC: the version responder, scripted from the
// options, and the FTP server with the build's login, which reports one line
// per upload with the device's verdict. It is a careful device: only a good
// image whose data connection ended in order takes the place of the one it
// had, in the store folder; a bad one is kept aside as NAME.bad, and one
// whose data connection was reset or failed is not kept at all. Told to
// (ApplyAfter), it takes a good image it kept as a device does: after the
// delay it restarts, answers no version query while it does, and then
// reports the versions the options give for that kind of image.
#pragma once

#include "simulator/UDeviceFtpServer.h"
#include "simulator/USimulatorOptions.h"
#include "simulator/UVersionResponder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class TDeviceSimulator {
public:
  using TPrint = std::function<void(const std::string& Line)>;

  // Starts both servers. Raises std::runtime_error with a one-line text that
  // says what to do when a port cannot be bound. Print is called from the
  // FTP server's thread, once per upload; PrintStall, if given, from the same
  // thread when an image stalls (Options.StallDataAfter), so that a script
  // knows when to cut the upload.
  // Print also tells, with ApplyAfter, when the device restarts and what it
  // reports after, from a thread of the simulator's own.
  TDeviceSimulator(const TSimulatorOptions& Options, const std::string& FtpUser, const std::string& FtpPassword,
                   TPrint Print, TPrint PrintStall = {});
  ~TDeviceSimulator();
  TDeviceSimulator(const TDeviceSimulator&) = delete;
  TDeviceSimulator& operator=(const TDeviceSimulator&) = delete;

  std::uint16_t UdpPort() const { return FDevice->Port(); }
  std::uint16_t FtpPort() const { return FFtp->Port(); }
  // Bytes of the latest image so far.
  std::int64_t BytesReceived() const { return FFtp->StoredSize(); }

private:
  void Received(const TFtpServerUpload& Upload);
  // The thread that takes images (ApplyAfter): waits for one, restarts, changes the versions.
  void Apply();

  TSimulatorOptions FOptions;  // its versions are the current ones
  TPrint FPrint;
  std::mutex FApplyMutex;
  std::condition_variable FApplyChanged;
  std::optional<std::chrono::steady_clock::time_point> FApplyDue;  // of the latest good image not yet taken
  std::uint8_t FApplyKind = 0;  // its package kind
  bool FStopping = false;
  std::thread FApplier;
  std::unique_ptr<TVersionResponder> FDevice;
  std::unique_ptr<TDeviceFtpServer> FFtp;
};

// The versions a device reports after it took an image of Kind, as Options
// (with the current versions) tell.
void NextVersions(TSimulatorOptions& Options, std::uint8_t Kind);

// The one-line text for a port that cannot be bound, with what to do.
std::string BindFailureText(const char* Protocol, std::uint16_t Port, const std::string& Address,
                            const std::error_code& Error);
