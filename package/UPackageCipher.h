// The package cipher: AES-256 in CBC mode from a fixed IV, with the tail
// rule for a last piece shorter than a block, in both directions: the loader
// decrypts with it, the writer encrypts. One object per package, used on one
// thread; it starts unkeyed and is burnt (wiped) when destroyed.
#pragma once

#include "crypto/UAes256.h"
#include "crypto/UAesPath.h"
#include "stream/UFileStream.h"
#include "stream/UMemoryStream.h"
#include "stream/UStream.h"

#include <array>
#include <cstdint>
#include <stdexcept>

// A failure of the cipher itself ("Cipher not initialized").
class ECipherError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TPackageCipher {
public:
  using TBlock = std::array<std::uint8_t, AesBlockBytes>;

  // Size of the one buffer that DecryptStream streams through, in bytes.
  static constexpr std::uint32_t ChunkSize = 8192;
  // Size of the pieces of a file that DecryptStream decrypts where the
  // system holds them, in bytes: the most of the file mapped at once.
  static constexpr std::uint32_t MapPieceSize = 2 << 20;

  explicit TPackageCipher(TAesPath Path = DefaultAesPath());
  TPackageCipher(const TPackageCipher&) = delete;
  TPackageCipher& operator=(const TPackageCipher&) = delete;
  ~TPackageCipher();

  // Keys the object: Key holds Size / 8 bytes (Size must be 256), InitVector
  // 16 bytes, taken as they are. A keyed object is burnt first.
  void Init(const std::uint8_t* Key, int Size, const std::uint8_t* InitVector);

  // Reads Size bytes from InStream at its position and writes as many
  // decrypted bytes to OutStream, in chunks of ChunkSize through one buffer,
  // as one CBC message. Returns the number of bytes read: less than Size when
  // the input ran short, in which case only those bytes were decrypted.
  // Errors of either stream pass through.
  std::uint32_t DecryptStream(TStream& InStream, TStream& OutStream, std::uint32_t Size);
  // The same into a memory stream, with the same reads, result and errors,
  // and the plaintext in no other buffer: each chunk is read straight into
  // the output's own storage and decrypted there, or, when the input can
  // hand its bytes out in place, decrypted from there into that storage.
  // The two streams must be different objects.
  std::uint32_t DecryptStream(TStream& InStream, TMemoryStream& OutStream, std::uint32_t Size);
  // The same from a file, with the same result and errors, and nothing
  // copied on the way: the file is decrypted piece by piece, MapPieceSize
  // bytes at a time, from where the system holds it straight into the
  // output's storage (TFileStream::UseInPlace). Where it cannot be (a
  // system that maps no files, a file cut short or unreadable meanwhile),
  // the rest is read as above, which meets the file's end or its error as a
  // read would. The position moves past the bytes read.
  std::uint32_t DecryptStream(TFileStream& InStream, TMemoryStream& OutStream, std::uint32_t Size);

  // Wipes the key schedules, sets IV and CV to sixteen 0xFF bytes, numrounds
  // to 0, and makes the object unkeyed.
  void Burn();

  // CV := IV.
  void Reset();

  // Decrypts Size bytes: whole blocks in CBC mode, then a last piece of
  // Size mod 16 bytes by the tail rule (CV := Encrypt(CV), piece XOR the
  // first bytes of CV). Indata and Outdata are the same buffer or disjoint.
  void DecryptCBC(const std::uint8_t* Indata, std::uint8_t* Outdata, std::uint32_t Size);
  // Its inverse: whole blocks in CBC mode, then the last piece by the same
  // tail rule, which is its own inverse. The same buffers as DecryptCBC.
  void EncryptCBC(const std::uint8_t* Indata, std::uint8_t* Outdata, std::uint32_t Size);

  // The AES-256 forward and inverse cipher on one 16-byte block.
  void EncryptECB(const std::uint8_t* InData, std::uint8_t* OutData) const;
  void DecryptECB(const std::uint8_t* InData, std::uint8_t* OutData) const;

  // The state, read-only.
  bool Initialized() const { return FInitialized; }
  const TBlock& IV() const { return FIV; }
  const TBlock& CV() const { return FCV; }
  std::uint32_t numrounds() const { return FNumRounds; }
  const TAesKeySchedule& rk() const { return FRk; }
  const TAesKeySchedule& drk() const { return FDrk; }
  TAesPath Path() const { return FPath; }

private:
  void CheckInitialized() const;
  // The tail rule on the last Size mod 16 bytes, those after the whole blocks.
  void CipherTail(const std::uint8_t* Indata, std::uint8_t* Outdata, std::uint32_t Size);

  TAesPath FPath = TAesPath::Portable;
  bool FInitialized = false;
  TBlock FIV{};
  TBlock FCV{};
  std::uint32_t FNumRounds = 0;
  TAesKeySchedule FRk;
  TAesKeySchedule FDrk;
};
