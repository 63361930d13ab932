// What the command-line updater says of a failure: the cause in the
// technician's terms and, where the cause is known, what to do about it. The
// FTP client's own description goes beside it as the detail.
#pragma once

#include "cli/device/UDeviceResult.h"
#include "net/UDeviceProtocol.h"
#include "upload/UFtpClient.h"
#include "upload/UFtpError.h"

#include <chrono>
#include <cstdint>
#include <string>

// What the sentence of a failed upload may name.
struct TUploadFailureContext {
  std::string Host;
  std::uint16_t FtpPort = DeviceFtpPort;
  std::string RemoteName;
  std::string TypeText;
  std::uint16_t DataPort = 0;  // announced with "PORT"; 0 before
  TFtpClient::TDuration DataConnectTimeout = TFtpClient::DefaultDataConnectTimeout;
  std::int64_t BytesTaken = 0;
  std::int64_t ImageSize = 0;
};

std::string UploadFailureText(TFtpFailure Kind, const TUploadFailureContext& Context);

// A setting's duration in a sentence: "2 s" in whole seconds, "1500 ms" otherwise.
std::string DurationText(std::chrono::milliseconds Duration);

// The error of a device whose work the stop (Ctrl+C) cut or never let begin.
inline constexpr char CancelledText[] = "Cancelled.";
// Result ends as cancelled, in the step it reached, with that error and no detail.
void MarkCancelled(TDeviceResult& Result);

// A version query that got no valid answer: "Connection failed." and what to check.
std::string NoVersionsText(const std::string& Host, std::uint16_t UdpPort);
// A version query that its UDP client ended: the host not found, or refused.
std::string QueryFailureText(const std::string& Host, std::uint16_t UdpPort);
