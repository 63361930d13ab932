// A file opened for reading, as a stream. Errors carry the file's full path
// and the operating system's description of the failure. File names are
// UTF-8 on every system. Reads smaller than ReadAheadSize are served from a
// read-ahead window of that size, so that reading a file in small pieces does
// not cost one system call per piece; ReadInPlace hands them out where they
// lie in the window. UseInPlace hands out larger pieces where the system
// holds them, through a mapping of the file, without copying them. The
// system calls are in UFileStreamPosix.cpp and UFileStreamWin32.cpp.
#pragma once

#include "stream/UStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

class TFileStream final : public TStream {
public:
  static constexpr std::int64_t ReadAheadSize = 256 * 1024;

  // Opens an existing regular file for reading, without waiting for anything
  // and, where the system can, without sharing it with other processes while
  // it is open. Raises std::runtime_error "Cannot open file "<full path>".
  // <description>" when it cannot, and "... It is a folder, not a package
  // file." (a named pipe, a socket, a device) for what is not a regular file.
  explicit TFileStream(const std::string& FileName);
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  ~TFileStream() override;

  // The file's size now. Raises like Read when the system cannot say.
  std::int64_t Size() const override;
  std::int64_t Position() const override { return FPosition; }
  void SetPosition(std::int64_t NewPosition) override;
  // Raises std::runtime_error "Cannot read file "<full path>". <description>"
  // on a read error of the system.
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  // Gives std::nullopt for a Count larger than the window.
  std::optional<std::span<const std::uint8_t>> ReadInPlace(std::int64_t Count) override;
  // Offsets that UseInPlace takes are multiples of this.
  static constexpr std::int64_t MapUnit = 64 * 1024;
  // Hands the Count bytes of the file at Offset, a multiple of MapUnit, to
  // Use where the system holds them (a read-only mapping of that piece),
  // without copying them and without moving the position; they are gone
  // when it returns. Returns false when they cannot be had so: the system
  // maps no file here (Windows: the stream reads), or not all the bytes were
  // there (the file is shorter now, or a page could not be read), in which
  // case Use may have been stopped part-way: Read them then, which gives
  // the file's end or its read error. Use must only read the bytes, must not
  // throw, and must leave nothing to clean up when it is stopped.
  bool UseInPlace(std::int64_t Offset, std::int64_t Count,
                  const std::function<void(std::span<const std::uint8_t>)>& Use);
  // The stream is read-only: always raises std::runtime_error.
  void Write(const void* Buffer, std::int64_t Count) override;

  const std::string& FullName() const { return FFullName; }

private:
  // Up to Count bytes at Offset straight from the file; fewer only at its
  // end. Raises like Read.
  std::int64_t ReadAt(std::int64_t Offset, void* Buffer, std::int64_t Count);

  std::string FFullName;
#ifdef _WIN32
  void* FHandle = nullptr;  // HANDLE
#else
  int FHandle = -1;
#endif
  std::int64_t FPosition = 0;
  // The window: FWindowLength bytes of the file from FWindowStart, as they
  // were when it was read.
  std::unique_ptr<std::uint8_t[]> FWindow;
  std::int64_t FWindowStart = 0;
  std::int64_t FWindowLength = 0;
};
