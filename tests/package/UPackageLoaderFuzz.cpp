// libFuzzer target: bytes to the outcome of a package load. Each input is
// loaded twice: as it is (a file that is most likely no package), and as a
// plain package enciphered by the package writer, so that the checks after
// the checksum are reached. The second outcome is compared with a plain
// reading of the package format, on every AES path.
#include "crypto/UAesPath.h"
#include "package/UPackageLoader.h"
#include "package/UPackageWriter.h"
#include "stream/UMemoryStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::uint8_t Key[32] = {0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, 0x87, 0x96, 0xa5,
                              0xb4, 0xc3, 0xd2, 0xe1, 0xf0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                              0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10};
const std::uint8_t IV[16] = {0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22,
                             0x11, 0x00, 0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa};

void Fail(const char* What, const std::string& Detail)
{
  std::fprintf(stderr, "package loader fuzz: %s: %s\n", What, Detail.c_str());
  std::abort();
}

// The checksum bit by bit (most significant bit first, register from 0, no
// final XOR), independent of the table-driven routine.
std::uint32_t BitwiseCRC(const std::uint8_t* Data, std::size_t Count)
{
  std::uint32_t Reg = 0;
  for (std::size_t i = 0; i < Count; ++i) {
    Reg ^= std::uint32_t{Data[i]} << 24;
    for (int Bit = 0; Bit < 8; ++Bit)
      Reg = (Reg & 0x80000000u) ? (Reg << 1) ^ 0x04C11DB7u : Reg << 1;
  }
  return Reg;
}

struct TOutcome {
  std::string Error;  // empty: loaded
  std::string TypeText;
  std::string VersionText;
  bool operator==(const TOutcome&) const = default;
};

TOutcome Refusal(std::string Text) { return {std::move(Text), "", ""}; }

// What the loader must say of a plain package, read straight off the format.
TOutcome Expected(const std::uint8_t* Plain, std::size_t L)
{
  if (L < 36)
    return Refusal("Corrupted binfile: file too short.");
  const std::size_t Body = L - 32;
  const std::uint8_t Kind = Plain[L - 2], Variant = Plain[L - 1];
  if (BitwiseCRC(Plain, Body - 4) != 0)
    return Refusal("Corrupted binfile: CRC mismatch.");
  const char* Tag = Kind == 0 ? "AAPP" : Kind == 1 ? "CCOP" : nullptr;
  if (Tag && std::memcmp(Plain + Body - 4, Tag, 4) != 0)
    return Refusal("Corrupted binfile: footer mismatch.");
  if (Kind > 1 || Variant > 1)
    return Refusal("Corrupted binfile: invalid FW type.");
  if (Body <= 8)
    return Refusal("Empty binfile: the package holds no firmware.");
  static const char* const Types[2][2] = {{"Zarno Main", "KRZ Main"}, {"Zarno Cop", "KRZ Cop"}};
  std::size_t N = 0;
  while (N < 30 && Plain[Body + N] != 0)
    ++N;
  return {"", Types[Kind][Variant], std::string(reinterpret_cast<const char*>(Plain + Body), N)};
}

TOutcome Load(const std::vector<std::uint8_t>& File, TMemoryStream& BinFile)
{
  TMemoryStream In;
  In.Write(File.data(), static_cast<std::int64_t>(File.size()));
  try {
    const TPackageInfo Info = LoadPackageFrom(In, In.Size(), BinFile, Key, IV);
    return {"", Info.Type->TypeText, Info.VersionText};
  } catch (const std::runtime_error& Error) {
    if (BinFile.Size() != 0)
      Fail("refused load left bytes in BinFile", Error.what());
    return Refusal(Error.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const std::vector<std::uint8_t> Input(Data, Data + Size);

  TMemoryStream BinFile;
  const TOutcome Raw = Load(Input, BinFile);
  if (Raw.Error.empty() && BinFile.Size() != static_cast<std::int64_t>(Size) - 32)
    Fail("raw load", "image size is not the file size less 32");

  std::vector<std::uint8_t> File = Input;
  EncryptPackage(File.data(), File.size(), Key, IV);
  const TOutcome Want = Expected(Data, Size);
  for (TAesPath Path : AllAesPaths) {
    if (!AesPathSupported(Path))
      continue;
    SelectAesPath(Path);
    const TOutcome Got = Load(File, BinFile);
    if (!(Got == Want))
      Fail(AesPathName(Path), "outcome \"" + Got.Error + "\" instead of \"" + Want.Error + "\"");
    if (Got.Error.empty() && (BinFile.Size() != static_cast<std::int64_t>(Size) - 32 ||
                              std::memcmp(BinFile.Data(), Data, Size - 32) != 0))
      Fail(AesPathName(Path), "image is not the package body");
  }
  return 0;
}
