// Decryption throughput on a 64 MiB package: each AES path the processor
// runs (portable, AES-NI, VAES-256), each beside OpenSSL's AES-256-CBC
// decryption of the same bytes in the same run. Prints the processor and
// its paths first, and ours / OpenSSL for each after the runs (goals:
// AES-NI >= 0.9, VAES-256 >= 1.3). The same once more over the first
// 256 KiB, which stay in the caches: there the instructions, not the
// memory, set the pace. Beside them a plain copy of the 64 MiB, the pace
// of the memory itself, which no decryption out of place can pass.
#include "bench/package/UOpenSslDecrypt.h"
#include "bench/support/UMachineText.h"
#include "bench/support/UThroughputReporter.h"
#include "package/UPackageCipher.h"
#include "stream/UMemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t PackageBytes = std::size_t{64} << 20;
constexpr std::size_t CachedBytes = std::size_t{256} << 10;

const std::uint8_t Key[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                              0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                              0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
const std::uint8_t IV[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

const std::vector<std::uint8_t>& Ciphertext()
{
  static const std::vector<std::uint8_t> Bytes = [] {
    std::vector<std::uint8_t> B(PackageBytes);
    std::mt19937_64 Generator(42);
    for (std::size_t i = 0; i < B.size(); i += 8) {
      const std::uint64_t V = Generator();
      std::memcpy(B.data() + i, &V, 8);
    }
    return B;
  }();
  return Bytes;
}

const std::vector<std::uint8_t>& CachedCiphertext()
{
  static const std::vector<std::uint8_t> Bytes(Ciphertext().begin(), Ciphertext().begin() + CachedBytes);
  return Bytes;
}

// Ours: one DecryptCBC over the whole input, out of place like OpenSSL's.
void BM_DecryptCBC(benchmark::State& State, TAesPath Path, const std::vector<std::uint8_t>* Input)
{
  const auto& In = *Input;
  std::vector<std::uint8_t> Out(In.size());
  TPackageCipher Cipher(Path);
  Cipher.Init(Key, 256, IV);
  for (auto _ : State) {
    Cipher.Reset();
    Cipher.DecryptCBC(In.data(), Out.data(), static_cast<std::uint32_t>(In.size()));
    benchmark::DoNotOptimize(Out.data());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * In.size()));
}

// Ours as the loader runs it: DecryptStream from a memory stream into an
// image with room reserved, 8192 bytes at a time, each decrypted from where
// the input holds it straight into the image.
void BM_DecryptStream(benchmark::State& State, TAesPath Path)
{
  TMemoryStream In;
  In.Write(Ciphertext().data(), static_cast<std::int64_t>(PackageBytes));
  TMemoryStream Out;
  // Touched once beforehand, like OpenSSL's output buffer: the first touch
  // of fresh pages is the load benchmark's business.
  Out.Write(Ciphertext().data(), static_cast<std::int64_t>(PackageBytes));
  for (auto _ : State) {
    In.SetPosition(0);
    Out.Truncate(0);
    TPackageCipher Cipher(Path);
    Cipher.Init(Key, 256, IV);
    Cipher.DecryptStream(In, Out, static_cast<std::uint32_t>(PackageBytes));
    benchmark::DoNotOptimize(Out.Data());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * PackageBytes));
}

// The memory's pace: the 64 MiB copied into a buffer touched beforehand.
void BM_Copy(benchmark::State& State)
{
  const auto& In = Ciphertext();
  std::vector<std::uint8_t> Out(In.size());
  for (auto _ : State) {
    std::memcpy(Out.data(), In.data(), In.size());
    benchmark::DoNotOptimize(Out.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * In.size()));
}

bool SameResult(TAesPath Path)
{
  const auto& In = Ciphertext();
  std::vector<std::uint8_t> Ours(In.size()), Theirs;
  TPackageCipher Cipher(Path);
  Cipher.Init(Key, 256, IV);
  Cipher.DecryptCBC(In.data(), Ours.data(), static_cast<std::uint32_t>(In.size()));
  OpenSslDecrypt(Key, IV, In, Theirs);
  return Ours == Theirs;
}

}  // namespace

int main(int argc, char** argv)
{
  std::printf("%s", MachineText().c_str());
  std::vector<TAesPath> Paths;
  for (TAesPath Path : AllAesPaths)
    if (AesPathSupported(Path))
      Paths.push_back(Path);
  for (TAesPath Path : Paths) {
    if (!SameResult(Path)) {
      std::fprintf(stderr, "%s path and OpenSSL disagree\n", AesPathName(Path));
      return 1;
    }
    const std::string Name = AesPathName(Path);
    benchmark::RegisterBenchmark(("DecryptCBC/" + Name).c_str(), BM_DecryptCBC, Path, &Ciphertext())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("DecryptStream/" + Name).c_str(), BM_DecryptStream, Path)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("OpenSSL/" + Name).c_str(), BM_OpenSslDecrypt, Key, IV, &Ciphertext())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("Copy/64MiB", BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
  for (TAesPath Path : Paths) {
    if (Path == TAesPath::Portable)
      continue;
    const std::string Name = AesPathName(Path);
    benchmark::RegisterBenchmark(("Cached/DecryptCBC/" + Name).c_str(), BM_DecryptCBC, Path, &CachedCiphertext())
        ->UseRealTime();
    benchmark::RegisterBenchmark(("Cached/OpenSSL/" + Name).c_str(), BM_OpenSslDecrypt, Key, IV, &CachedCiphertext())
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  TThroughputReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  std::printf("\nThroughput relative to OpenSSL AES-256-CBC decryption of the same 64 MiB (same run):\n");
  for (TAesPath Path : Paths) {
    const std::string Name = AesPathName(Path);
    const double OpenSsl = Reporter.Throughput("OpenSSL/" + Name + "/real_time");
    const double OpenSslCpu = Reporter.CpuThroughput("OpenSSL/" + Name + "/real_time");
    for (const char* What : {"DecryptCBC/", "DecryptStream/"}) {
      const double Ours = Reporter.Throughput(What + Name + "/real_time");
      const double OursCpu = Reporter.CpuThroughput(What + Name + "/real_time");
      if (OpenSsl > 0 && Ours > 0)
        std::printf("  %-24s %8.1f MiB/s  OpenSSL %8.1f MiB/s  ratio %.2f  | per processor second: %8.1f, %8.1f, "
                    "ratio %.2f\n",
                    (What + Name).c_str(), Ours / (1 << 20), OpenSsl / (1 << 20), Ours / OpenSsl, OursCpu / (1 << 20),
                    OpenSslCpu / (1 << 20), OursCpu / OpenSslCpu);
    }
  }
  if (const double Copy = Reporter.Throughput("Copy/64MiB/real_time"); Copy > 0) {
    std::printf("  a plain copy of the 64 MiB      %8.1f MiB/s: the memory's pace, beside which\n", Copy / (1 << 20));
    for (TAesPath Path : Paths) {
      const std::string Name = AesPathName(Path);
      const double Ours = Reporter.Throughput("DecryptCBC/" + Name + "/real_time");
      const double OpenSsl = Reporter.Throughput("OpenSSL/" + Name + "/real_time");
      if (Ours > 0 && OpenSsl > 0)
        std::printf("    DecryptCBC/%-12s %.2f of it, OpenSSL beside it %.2f\n", Name.c_str(), Ours / Copy,
                    OpenSsl / Copy);
    }
  }
  std::printf("\nThe same over the first 256 KiB, in the caches (same run):\n");
  for (TAesPath Path : Paths) {
    const std::string Name = AesPathName(Path);
    const double OpenSsl = Reporter.Throughput("Cached/OpenSSL/" + Name + "/real_time");
    const double Ours = Reporter.Throughput("Cached/DecryptCBC/" + Name + "/real_time");
    const double OpenSslCpu = Reporter.CpuThroughput("Cached/OpenSSL/" + Name + "/real_time");
    const double OursCpu = Reporter.CpuThroughput("Cached/DecryptCBC/" + Name + "/real_time");
    if (OpenSsl > 0 && Ours > 0)
      std::printf("  %-24s %8.1f MiB/s  OpenSSL %8.1f MiB/s  ratio %.2f  | per processor second: %8.1f, %8.1f, "
                  "ratio %.2f\n",
                  ("DecryptCBC/" + Name).c_str(), Ours / (1 << 20), OpenSsl / (1 << 20), Ours / OpenSsl,
                  OursCpu / (1 << 20), OpenSslCpu / (1 << 20), OursCpu / OpenSslCpu);
  }
  benchmark::Shutdown();
  return 0;
}
