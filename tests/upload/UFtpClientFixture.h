// What the FTP client's tests share: the build's login, an image whose bytes
// differ from chunk to chunk, and a client set up for the scripted server on
// loopback.
#pragma once

#include "stream/UMemoryStream.h"
#include "upload/UFtpClient.h"

#include <chrono>
#include <cstdint>
#include <vector>

inline constexpr char TestUser[] = "zarno";
inline constexpr char TestPassword[] = "7391";

// Bytes that differ from chunk to chunk, so a lost, doubled or reordered chunk
// shows.
inline std::vector<std::uint8_t> Pattern(std::size_t Size)
{
  std::vector<std::uint8_t> Bytes(Size);
  std::uint32_t State = 0x12345678;
  for (auto& Byte : Bytes) {
    State = State * 1664525 + 1013904223;
    Byte = static_cast<std::uint8_t>(State >> 24);
  }
  return Bytes;
}

inline void Fill(TMemoryStream& Stream, const std::vector<std::uint8_t>& Bytes)
{
  Stream.Write(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  Stream.SetPosition(Bytes.size() / 2);  // Store must rewind
}

// Time-outs are short only where a test waits for one to run out; elsewhere
// they only guard against a hang.
inline void Configure(TFtpClient& Client, std::uint16_t Port,
                      TFtpClient::TDuration ReadTimeout = std::chrono::seconds(60),
                      TFtpClient::TDuration DataConnectTimeout = std::chrono::seconds(60))
{
  Client.SetHost("127.0.0.1");
  Client.SetPort(Port);
  Client.SetUsername(TestUser);
  Client.SetPassword(TestPassword);
  Client.SetReadTimeout(ReadTimeout);
  Client.SetDataConnectTimeout(DataConnectTimeout);
}

// What a test waits for when the server never opens the data connection.
inline constexpr TFtpClient::TDuration NoDataConnectionWait{100};
