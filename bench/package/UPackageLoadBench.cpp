// A whole load of a 64 MiB package from a file (decryption, checksum,
// checks) on the default AES path: time per load and the peak of heap
// memory during the load, beside the package's size.
#include "bench/package/UHeapCounter.h"
#include "package/UAesPath.h"
#include "package/UMemoryStream.h"
#include "package/UPackageLoader.h"
#include "package/UZarnoCRC32.h"
#include "tools/UPackageMaker.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::size_t PayloadBytes = (std::size_t{64} << 20) - 40;  // a package of 64 MiB

const std::uint8_t Key[32] = {0x42, 0x17};
const std::uint8_t IV[16] = {0x99};

std::string PackageFile()
{
  static const std::string Name = [] {
    const std::string Path =
        (std::filesystem::temp_directory_path() / ("zarno-bench-" + std::to_string(::getpid()) + ".fwu")).string();
    TPackageContent Content;
    Content.Payload.resize(PayloadBytes);
    std::mt19937 Generator(7);
    for (auto& B : Content.Payload)
      B = static_cast<std::uint8_t>(Generator());
    Content.VersionText = "bench";
    const auto Package = MakePackage(Content, Key, IV);
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Package.data()), static_cast<std::streamsize>(Package.size()));
    return Path;
  }();
  return Name;
}

long MaxRssKiB()
{
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss;
}

void BM_LoadPackage(benchmark::State& State)
{
  const std::string Path = PackageFile();
  const double PackageMiB = static_cast<double>(std::filesystem::file_size(Path)) / (1 << 20);
  double PeakMiB = 0;
  for (auto _ : State) {
    TMemoryStream BinFile;
    ResetHeapPeak();
    const std::int64_t Before = HeapBytesInUse();
    const TPackageInfo Info = LoadPackage(Path, BinFile, Key, IV);
    PeakMiB = std::max(PeakMiB, static_cast<double>(HeapPeakBytes() - Before) / (1 << 20));
    if (Info.TypeText != "Zarno Main")
      State.SkipWithError("package did not load");
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * PackageMiB * (1 << 20)));
  State.counters["package_MiB"] = PackageMiB;
  State.counters["peak_heap_MiB"] = PeakMiB;
  State.counters["peak_over_package_MiB"] = PeakMiB - PackageMiB;
}

}  // namespace

int main(int argc, char** argv)
{
  InitCRC32Table();
  std::printf("AES path: %s\n", AesPathName(DefaultAesPath()));
  const long RssBefore = MaxRssKiB();
  benchmark::RegisterBenchmark("LoadPackage/64MiB", BM_LoadPackage)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("Max RSS of the process: %.1f MiB (%.1f MiB before the first load; the package was made in memory)\n",
              MaxRssKiB() / 1024.0, RssBefore / 1024.0);
  std::filesystem::remove(PackageFile());
  benchmark::Shutdown();
  return 0;
}
