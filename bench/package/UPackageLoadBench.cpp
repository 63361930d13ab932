// A whole load of a 64 MiB package from a file in the page cache
// (decryption, checksum, checks) on each AES path with the instructions
// (AES-NI, VAES-256) and the default checksum path, beside OpenSSL's
// AES-256-CBC decryption of the same bytes in the same run; and the same
// package described as zarno-fwu inspect does, which keeps no image.
// Prints the processor and its paths first, then each throughput relative
// to OpenSSL's (goal for the load >= 0.35, for the description >= 1) and
// the peak of heap memory during a load beside the package's size (goal: at
// most 4 MiB over).
#include "bench/package/UHeapCounter.h"
#include "bench/package/UOpenSslDecrypt.h"
#include "bench/support/UMachineText.h"
#include "bench/support/UThroughputReporter.h"
#include "checksum/UCrc32Path.h"
#include "crypto/UAesPath.h"
#include "package/UPackageDescription.h"
#include "package/UPackageLoader.h"
#include "package/UPackageWriter.h"
#include "stream/UMemoryStream.h"
#include "tests/support/UTempFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr std::size_t PackageBytes = std::size_t{64} << 20;

const std::uint8_t Key[32] = {0x42, 0x17};
const std::uint8_t IV[16] = {0x99};

// The enciphered package, made once; also written to PackageFile().
const std::vector<std::uint8_t>& Package()
{
  static const std::vector<std::uint8_t> Bytes = [] {
    TPackageContent Content;
    Content.Payload.resize(PackageBytes - 40);
    std::mt19937 Generator(7);
    for (auto& B : Content.Payload)
      B = static_cast<std::uint8_t>(Generator());
    Content.VersionText = "bench";
    return MakePackage(Content, Key, IV);
  }();
  return Bytes;
}

std::string PackageFile()
{
  static const TTempFolder Folder;
  static const std::string Path = Folder.Write("bench.fwu", Package());
  return Path;
}

long MaxRssKiB()
{
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss;
}

double PeakHeapMiB = 0;  // the highest of every load

void BM_LoadPackage(benchmark::State& State, TAesPath AesPath)
{
  const std::string Path = PackageFile();
  SelectAesPath(AesPath);
  for (auto _ : State) {
    TMemoryStream BinFile;
    ResetHeapPeak();
    const std::int64_t Before = HeapBytesInUse();
    const TPackageInfo Info = LoadPackage(Path, BinFile, Key, IV);
    PeakHeapMiB = std::max(PeakHeapMiB, static_cast<double>(HeapPeakBytes() - Before) / (1 << 20));
    if (Info.Type != FindPackageType(PackageKindMain, PackageVariantZarno))
      State.SkipWithError("package did not load");
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * PackageBytes));
  State.counters["peak_heap_MiB"] = PeakHeapMiB;
}

void BM_DescribePackage(benchmark::State& State, TAesPath AesPath)
{
  const std::string Path = PackageFile();
  SelectAesPath(AesPath);
  for (auto _ : State)
    if (!DescribePackage(Path, Key, IV).Loads())
      State.SkipWithError("package did not load");
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * PackageBytes));
}

// The paths a load runs on: each with the AES instructions, else the
// portable one.
std::vector<TAesPath> LoadPaths()
{
  std::vector<TAesPath> Paths;
  for (TAesPath Path : AllAesPaths)
    if (Path != TAesPath::Portable && AesPathSupported(Path))
      Paths.push_back(Path);
  if (Paths.empty())
    Paths.push_back(TAesPath::Portable);
  return Paths;
}

std::string LoadName(TAesPath Path, const char* What = "LoadPackage")
{
  return std::string(What) + "/64MiB/" + AesPathName(Path) + "+" + Crc32PathName(DefaultCrc32Path());
}

}  // namespace

int main(int argc, char** argv)
{
  std::printf("%s", MachineText().c_str());
  const TAesPath Default = DefaultAesPath();
  const long RssBefore = MaxRssKiB();
  (void)PackageFile();
  for (TAesPath Path : LoadPaths())
    benchmark::RegisterBenchmark(LoadName(Path).c_str(), BM_LoadPackage, Path)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  for (TAesPath Path : LoadPaths())
    benchmark::RegisterBenchmark(LoadName(Path, "DescribePackage").c_str(), BM_DescribePackage, Path)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  benchmark::RegisterBenchmark("OpenSSL/64MiB", BM_OpenSslDecrypt, Key, IV, &Package())
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  TThroughputReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  SelectAesPath(Default);

  const double OpenSsl = Reporter.Throughput("OpenSSL/64MiB/real_time");
  const double OpenSslCpu = Reporter.CpuThroughput("OpenSSL/64MiB/real_time");
  std::printf("\nWhole load beside OpenSSL AES-256-CBC decryption of the same 64 MiB (same run):\n");
  for (const char* What : {"LoadPackage", "DescribePackage"})
    for (TAesPath Path : LoadPaths()) {
      const std::string Name = LoadName(Path, What);
      const double Load = Reporter.Throughput(Name + "/real_time");
      const double LoadCpu = Reporter.CpuThroughput(Name + "/real_time");
      if (Load > 0 && OpenSsl > 0)
        std::printf("  %-48s %8.1f MiB/s  OpenSSL %8.1f MiB/s  ratio %.3f  | per processor second: %8.1f, %8.1f, "
                    "ratio %.3f\n",
                    Name.c_str(), Load / (1 << 20), OpenSsl / (1 << 20), Load / OpenSsl, LoadCpu / (1 << 20),
                    OpenSslCpu / (1 << 20), LoadCpu / OpenSslCpu);
    }
  if (PeakHeapMiB > 0) {
    std::printf("  Peak heap during a load: %.2f MiB, %.2f MiB over the package's %.0f MiB\n", PeakHeapMiB,
                PeakHeapMiB - PackageBytes / double(1 << 20), PackageBytes / double(1 << 20));
  }
  std::printf("Max RSS of the process: %.1f MiB (%.1f MiB before the first load; the package was made in memory)\n",
              MaxRssKiB() / 1024.0, RssBefore / 1024.0);
  benchmark::Shutdown();
  return 0;
}
