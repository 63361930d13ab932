// A Zarno device on one PC: the version responder, scripted from the
// options, and the FTP server with the build's login, which reports one line
// per upload with the device's verdict. It is a careful device: only a good
// image whose data connection ended in order takes the place of the one it
// had, in the store folder; a bad one is kept aside as NAME.bad, and one
// whose data connection was reset or failed is not kept at all.
#pragma once

#include "simulator/UDeviceFtpServer.h"
#include "simulator/USimulatorOptions.h"
#include "simulator/UVersionResponder.h"

#include <functional>
#include <memory>
#include <string>

class TDeviceSimulator {
public:
  using TPrint = std::function<void(const std::string& Line)>;

  // Starts both servers. Raises std::runtime_error with a one-line text that
  // says what to do when a port cannot be bound. Print is called from the
  // FTP server's thread, once per upload; PrintStall, if given, from the same
  // thread when an image stalls (Options.StallDataAfter), so that a script
  // knows when to cut the upload.
  TDeviceSimulator(const TSimulatorOptions& Options, const std::string& FtpUser, const std::string& FtpPassword,
                   TPrint Print, TPrint PrintStall = {});

  std::uint16_t UdpPort() const { return FDevice->Port(); }
  std::uint16_t FtpPort() const { return FFtp->Port(); }
  // Bytes of the latest image so far.
  std::int64_t BytesReceived() const { return FFtp->StoredSize(); }

private:
  void Received(const TFtpServerUpload& Upload);

  TSimulatorOptions FOptions;
  TPrint FPrint;
  std::unique_ptr<TVersionResponder> FDevice;
  std::unique_ptr<TDeviceFtpServer> FFtp;
};

// The one-line text for a port that cannot be bound, with what to do.
std::string BindFailureText(const char* Protocol, std::uint16_t Port, const std::string& Address,
                            const std::error_code& Error);
