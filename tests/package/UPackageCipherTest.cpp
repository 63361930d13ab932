#include "package/UPackageCipher.h"
#include "stream/UMemoryStream.h"
#include "tests/crypto/UAesPathsForTest.h"
#include "tests/crypto/UAesVectors.h"
#include "tests/package/UCipherOracle.h"
#include "tests/support/UTempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace AesVectors;

// A key and IV of the tests' own for the lengths compared with the oracle.
const std::uint8_t TestKey[32] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15,
                                  0x88, 0x09, 0xcf, 0x4f, 0x3c, 0x76, 0x2e, 0x71, 0x60, 0xf3, 0x8b,
                                  0x4d, 0xa5, 0x6a, 0x78, 0x4d, 0x90, 0x45, 0x19, 0x0c, 0xfe};
const std::uint8_t TestIV[16] = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7,
                                 0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};

TBytes Block(const TPackageCipher::TBlock& B) { return {B.begin(), B.end()}; }

TMemoryStream& Fill(TMemoryStream& Stream, const TBytes& Bytes)
{
  Stream.Write(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  Stream.SetPosition(0);
  return Stream;
}

TBytes Content(const TMemoryStream& Stream) { return {Stream.Data(), Stream.Data() + Stream.Size()}; }

// How DecryptStream meets its streams: the input hands its bytes out in
// place or only copies them; the output is a memory stream, written in
// place, or any other stream.
struct TStreams {
  const char* Name;
  bool InputLends;
  bool OutputIsMemory;
};

const TStreams StreamKinds[] = {
    {"CopyingInputToMemory", false, true},
    {"LendingInputToMemory", true, true},
    {"CopyingInputToStream", false, false},
    {"LendingInputToStream", true, false},
};

// A memory stream that records the count of every read, copying or in
// place, and can hold back the bytes after a given offset (a file that
// ended early) or fail with a read error there.
class TRecordingStream : public TStream {
public:
  TRecordingStream(const TBytes& Bytes, bool Lends, std::int64_t DeliverUpTo = -1, bool FailThere = false)
      : FLends(Lends), FLimit(DeliverUpTo < 0 ? static_cast<std::int64_t>(Bytes.size()) : DeliverUpTo),
        FFail(FailThere)
  {
    Fill(FInner, Bytes);
  }
  std::int64_t Size() const override { return FInner.Size(); }
  std::int64_t Position() const override { return FInner.Position(); }
  void SetPosition(std::int64_t P) override { FInner.SetPosition(P); }
  std::int64_t Read(void* Buffer, std::int64_t Count) override
  {
    Reads.push_back(Count);
    return FInner.Read(Buffer, Deliverable(Count));
  }
  std::optional<std::span<const std::uint8_t>> ReadInPlace(std::int64_t Count) override
  {
    if (!FLends)
      return std::nullopt;
    Reads.push_back(Count);
    return FInner.ReadInPlace(Deliverable(Count));
  }
  void Write(const void* Buffer, std::int64_t Count) override { FInner.Write(Buffer, Count); }

  std::vector<std::int64_t> Reads;

private:
  std::int64_t Deliverable(std::int64_t Count) const
  {
    if (FFail && Position() + Count > FLimit)
      throw std::runtime_error("Cannot read file \"p.fwu\". Input/output error");
    return std::clamp<std::int64_t>(FLimit - Position(), 0, Count);
  }

  bool FLends = false;
  std::int64_t FLimit = 0;
  bool FFail = false;
  TMemoryStream FInner;
};

// An output that is a stream and nothing more, keeping what is written.
class TPlainOutput : public TStream {
public:
  std::int64_t Size() const override { return FInner.Size(); }
  std::int64_t Position() const override { return FInner.Position(); }
  void SetPosition(std::int64_t P) override { FInner.SetPosition(P); }
  std::int64_t Read(void* Buffer, std::int64_t Count) override { return FInner.Read(Buffer, Count); }
  void Write(const void* Buffer, std::int64_t Count) override { FInner.Write(Buffer, Count); }
  const TMemoryStream& Inner() const { return FInner; }

private:
  TMemoryStream FInner;
};

// The output of DecryptStream, of the kind a case asks for.
struct TOutput {
  explicit TOutput(const TStreams& Kind) : IsMemory(Kind.OutputIsMemory) {}
  std::uint32_t Decrypt(TPackageCipher& Cipher, TStream& In, std::uint32_t Size)
  {
    return IsMemory ? Cipher.DecryptStream(In, Memory, Size) : Cipher.DecryptStream(In, Plain, Size);
  }
  TBytes Bytes() const { return Content(IsMemory ? Memory : Plain.Inner()); }

  bool IsMemory;
  TMemoryStream Memory;
  TPlainOutput Plain;
};

class PackageCipherTest : public testing::TestWithParam<TAesPath> {};

TEST_P(PackageCipherTest, Fips197C3BothDirections)
{
  TPackageCipher Cipher(GetParam());
  Cipher.Init(FipsKey.data(), 256, SpIV.data());
  TBytes Out(16);
  Cipher.EncryptECB(FipsPlain.data(), Out.data());
  EXPECT_EQ(Out, FipsCipher);
  Cipher.DecryptECB(FipsCipher.data(), Out.data());
  EXPECT_EQ(Out, FipsPlain);
  // In place, and after keying again with another key.
  Cipher.Init(SpKey.data(), 256, SpIV.data());
  Cipher.Init(FipsKey.data(), 256, SpIV.data());
  Out = FipsPlain;
  Cipher.EncryptECB(Out.data(), Out.data());
  EXPECT_EQ(Out, FipsCipher);
}

TEST_P(PackageCipherTest, Sp80038aF26AsFourBlockFile)
{
  TPackageCipher Cipher(GetParam());
  Cipher.Init(SpKey.data(), 256, SpIV.data());
  TMemoryStream In, Out;
  EXPECT_EQ(Cipher.DecryptStream(Fill(In, SpCipher), Out, 64), 64u);
  EXPECT_EQ(Content(Out), SpPlain);
  EXPECT_EQ(Block(Cipher.CV()), TBytes(SpCipher.end() - 16, SpCipher.end()));
}

// NIST SP 800-38A Appendix F.2.5, CBC-AES256.Encrypt, the same vectors.
TEST_P(PackageCipherTest, Sp80038aF25Encrypt)
{
  TPackageCipher Cipher(GetParam());
  Cipher.Init(SpKey.data(), 256, SpIV.data());
  TBytes Out(64);
  Cipher.EncryptCBC(SpPlain.data(), Out.data(), 64);
  EXPECT_EQ(Out, SpCipher);
  EXPECT_EQ(Block(Cipher.CV()), TBytes(SpCipher.end() - 16, SpCipher.end()));
}

struct TLengthCase {
  std::uint32_t Length;
  std::vector<std::int64_t> Reads;  // counts DecryptStream asks of the file
};

// Edge lengths of the tail rule and of the 8192-byte chunks, plus 243 bytes
// (15 blocks and 3 bytes: one group of eight blocks, seven single blocks)
// and 759 bytes (47 blocks and 7 bytes: two steps of sixteen blocks on
// 256-bit registers, then as 243).
const TLengthCase LengthCases[] = {
    {0, {}}, {5, {5}}, {16, {16}}, {21, {21}}, {243, {243}}, {759, {759}},
    {8217, {8192, 25}}, {16387, {8192, 8192, 3}},
};

TEST_P(PackageCipherTest, LengthsMatchTheOracle)
{
  for (const TStreams& Kind : StreamKinds)
    for (const TLengthCase& Case : LengthCases) {
      SCOPED_TRACE(std::string(Kind.Name) + ", " + std::to_string(Case.Length) + " bytes");
      const TBytes File = PseudoRandomBytes(Case.Length, Case.Length);
      const TBytes Expected = OracleDecryptPackage(File, TestKey, TestIV);

      TPackageCipher Cipher(GetParam());
      Cipher.Init(TestKey, 256, TestIV);
      TRecordingStream In(File, Kind.InputLends);
      TOutput Out(Kind);
      EXPECT_EQ(Out.Decrypt(Cipher, In, Case.Length), Case.Length);
      EXPECT_EQ(Out.Bytes(), Expected);
      EXPECT_EQ(In.Reads, Case.Reads);

      // One DecryptCBC over the whole file, in place, gives the same.
      Cipher.Reset();
      TBytes InPlace = File;
      Cipher.DecryptCBC(InPlace.data(), InPlace.data(), Case.Length);
      EXPECT_EQ(InPlace, Expected);

      // EncryptCBC gives the file back, into another buffer and in place.
      Cipher.Reset();
      TBytes Encrypted(Case.Length);
      Cipher.EncryptCBC(Expected.data(), Encrypted.data(), Case.Length);
      EXPECT_EQ(Encrypted, File);
      Cipher.Reset();
      Cipher.EncryptCBC(InPlace.data(), InPlace.data(), Case.Length);
      EXPECT_EQ(InPlace, File);
    }
}

TEST_P(PackageCipherTest, ShortReadDecryptsOnlyWhatArrived)
{
  const TBytes File = PseudoRandomBytes(8217, 1);
  const TBytes Expected = OracleDecryptPackage(File, TestKey, TestIV);
  for (const TStreams& Kind : StreamKinds) {
    SCOPED_TRACE(Kind.Name);
    TPackageCipher Cipher(GetParam());
    Cipher.Init(TestKey, 256, TestIV);
    TRecordingStream In(File, Kind.InputLends, 8200);
    TOutput Out(Kind);
    EXPECT_EQ(Out.Decrypt(Cipher, In, 8217), 8200u);
    EXPECT_EQ(In.Reads, (std::vector<std::int64_t>{8192, 25}));
    const TBytes Got = Out.Bytes();
    ASSERT_EQ(Got.size(), 8200u);
    EXPECT_TRUE(std::equal(Expected.begin(), Expected.begin() + 8192, Got.begin()));
  }
}

// A read error in the second chunk passes through; the output keeps the
// first chunk and nothing of the second.
TEST_P(PackageCipherTest, ReadErrorPassesThroughAfterTheChunksBefore)
{
  const TBytes File = PseudoRandomBytes(16387, 2);
  const TBytes Expected = OracleDecryptPackage(File, TestKey, TestIV);
  for (const TStreams& Kind : StreamKinds) {
    SCOPED_TRACE(Kind.Name);
    TPackageCipher Cipher(GetParam());
    Cipher.Init(TestKey, 256, TestIV);
    TRecordingStream In(File, Kind.InputLends, 9000, true);
    TOutput Out(Kind);
    EXPECT_THAT([&] { Out.Decrypt(Cipher, In, 16387); },
                testing::ThrowsMessage<std::runtime_error>("Cannot read file \"p.fwu\". Input/output error"));
    EXPECT_EQ(Out.Bytes(), TBytes(Expected.begin(), Expected.begin() + 8192));
  }
}

TEST_P(PackageCipherTest, InitKeysAndBurnWipes)
{
  TPackageCipher Cipher(GetParam());
  const TBytes Ones(16, 0xFF);
  const auto ExpectBurnt = [&] {
    EXPECT_FALSE(Cipher.Initialized());
    EXPECT_EQ(Block(Cipher.IV()), Ones);
    EXPECT_EQ(Block(Cipher.CV()), Ones);
    EXPECT_EQ(Cipher.numrounds(), 0u);
    const auto* Rk = &Cipher.rk().Bytes[0][0];
    const auto* Drk = &Cipher.drk().Bytes[0][0];
    EXPECT_TRUE(std::all_of(Rk, Rk + 240, [](std::uint8_t B) { return B == 0; }));
    EXPECT_TRUE(std::all_of(Drk, Drk + 240, [](std::uint8_t B) { return B == 0; }));
  };
  ExpectBurnt();  // a new object starts burnt

  Cipher.Init(SpKey.data(), 256, SpIV.data());
  EXPECT_TRUE(Cipher.Initialized());
  EXPECT_EQ(Cipher.numrounds(), 14u);
  EXPECT_EQ(Block(Cipher.IV()), SpIV);
  EXPECT_EQ(Block(Cipher.CV()), SpIV);
  // FIPS 197 Appendix A.3: w[56..59] of this key's expansion.
  EXPECT_EQ(TBytes(Cipher.rk().Bytes[14], Cipher.rk().Bytes[14] + 16),
            SpLastRoundKey);
  EXPECT_EQ(TBytes(Cipher.drk().Bytes[0], Cipher.drk().Bytes[0] + 16), TBytes(SpKey.begin(), SpKey.begin() + 16));
  EXPECT_EQ(TBytes(Cipher.drk().Bytes[14], Cipher.drk().Bytes[14] + 16), SpLastRoundKey);

  Cipher.Burn();
  ExpectBurnt();
}

TEST_P(PackageCipherTest, UnkeyedObjectRefusesEveryOperation)
{
  TPackageCipher Cipher(GetParam());
  Cipher.Init(SpKey.data(), 256, SpIV.data());
  Cipher.Burn();
  TBytes Data = SpCipher;
  TMemoryStream In, Out;
  Fill(In, SpCipher);
  const std::string Message = "Cipher not initialized";
  EXPECT_THAT([&] { Cipher.DecryptCBC(Data.data(), Data.data(), 64); },
              testing::ThrowsMessage<ECipherError>(Message));
  EXPECT_THAT([&] { Cipher.DecryptStream(In, Out, 64); }, testing::ThrowsMessage<ECipherError>(Message));
  EXPECT_THAT([&] { Cipher.EncryptCBC(Data.data(), Data.data(), 64); },
              testing::ThrowsMessage<ECipherError>(Message));
  EXPECT_THAT([&] { Cipher.EncryptECB(Data.data(), Data.data()); }, testing::ThrowsMessage<ECipherError>(Message));
  EXPECT_THAT([&] { Cipher.DecryptECB(Data.data(), Data.data()); }, testing::ThrowsMessage<ECipherError>(Message));
  EXPECT_THAT([&] { Cipher.Reset(); }, testing::ThrowsMessage<ECipherError>(Message));
  EXPECT_EQ(Data, SpCipher);
  EXPECT_EQ(Out.Size(), 0);
  EXPECT_EQ(Block(Cipher.CV()), TBytes(16, 0xFF));
}

TEST_P(PackageCipherTest, RefusesKeySizesOtherThan256)
{
  TPackageCipher Cipher(GetParam());
  EXPECT_THAT([&] { Cipher.Init(SpKey.data(), 128, SpIV.data()); },
              testing::ThrowsMessage<ECipherError>("Cipher key size must be 256 bits"));
  EXPECT_FALSE(Cipher.Initialized());
}

struct TFileCase {
  const char* What;
  std::uint32_t Length;
  std::int64_t CutTo;  // the file's size when decryption starts; -1: not cut
};

// Pieces of a file decrypted where the system holds them: one short one,
// exactly one piece, more than two with a tail; and a file cut inside its
// second piece before decryption, whose decryption stops where the file now
// ends, with the bytes before decrypted as one message.
const TFileCase FileCases[] = {
    {"Short", 21, -1},
    {"OnePiece", TPackageCipher::MapPieceSize, -1},
    {"PiecesAndATail", 2 * TPackageCipher::MapPieceSize + 8192 + 21, -1},
    {"CutInTheSecondPiece", 2 * TPackageCipher::MapPieceSize + 5, TPackageCipher::MapPieceSize + 70000 + 7},
};

TEST_P(PackageCipherTest, FileDecryptsLikeTheOracleUpToItsEnd)
{
  for (const TFileCase& Case : FileCases) {
    SCOPED_TRACE(Case.What);
#ifdef _WIN32
    if (Case.CutTo >= 0)
      continue;  // nobody can cut a file open as a stream there
#endif
    const TBytes File = PseudoRandomBytes(Case.Length, 17);
    const TTempFolder Folder;
    const std::string Path = Folder.Write("package.fwu", File);
    TFileStream In(Path);
    const std::size_t There = Case.CutTo < 0 ? File.size() : static_cast<std::size_t>(Case.CutTo);
    if (Case.CutTo >= 0)
      std::filesystem::resize_file(Path, There);

    TPackageCipher Cipher(GetParam());
    Cipher.Init(TestKey, 256, TestIV);
    TMemoryStream Out;
    EXPECT_EQ(Cipher.DecryptStream(In, Out, Case.Length), There);
    EXPECT_EQ(Content(Out), OracleDecryptPackage(TBytes(File.begin(), File.begin() + There), TestKey, TestIV));
    EXPECT_EQ(In.Position(), static_cast<std::int64_t>(There));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PackageCipherTest, testing::ValuesIn(AvailableAesPaths()),
                         [](const auto& Info) { return AesPathTestName(Info.param); });

}  // namespace
