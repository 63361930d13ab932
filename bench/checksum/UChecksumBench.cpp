// The package checksum on each path beside the reference table, in bytes per
// second: over a 64 MiB package body (from memory) and over one 8 KiB chunk
// (from the first-level cache), with each path's speed relative to the table.
// Prints the processor and its paths first.
#include "bench/support/UMachineText.h"
#include "bench/support/UThroughputReporter.h"
#include "checksum/UCrc32Path.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::uint8_t>& Body()
{
  static const std::vector<std::uint8_t> Bytes = [] {
    std::vector<std::uint8_t> B(std::size_t{64} << 20);
    std::mt19937_64 Generator(11);
    for (std::size_t i = 0; i < B.size(); i += 8) {
      const std::uint64_t V = Generator();
      std::memcpy(B.data() + i, &V, 8);
    }
    return B;
  }();
  return Bytes;
}

void BM_Checksum(benchmark::State& State, TCrc32Path Path, std::size_t Bytes)
{
  const std::uint8_t* Data = Body().data();
  for (auto _ : State)
    benchmark::DoNotOptimize(Crc32Update(Path, 0, Data, Bytes));
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes));
}

}  // namespace

int main(int argc, char** argv)
{
  std::printf("%s", MachineText().c_str());
  std::vector<TCrc32Path> Paths;
  for (TCrc32Path Path : AllCrc32Paths)
    if (Crc32PathSupported(Path))
      Paths.push_back(Path);
  const std::uint32_t Expected = Crc32Update(TCrc32Path::Table, 0, Body().data(), Body().size());
  for (TCrc32Path Path : Paths)
    if (Crc32Update(Path, 0, Body().data(), Body().size()) != Expected) {
      std::fprintf(stderr, "%s path and the table disagree\n", Crc32PathName(Path));
      return 1;
    }

  const std::pair<const char*, std::size_t> Sizes[] = {{"64MiB", Body().size()}, {"8KiB", 8192}};
  for (const auto& [SizeName, Bytes] : Sizes)
    for (TCrc32Path Path : Paths)
      benchmark::RegisterBenchmark((std::string("Checksum/") + SizeName + "/" + Crc32PathName(Path)).c_str(),
                                   BM_Checksum, Path, Bytes)
          ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  TThroughputReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  std::printf("\nChecksum throughput beside the reference table (same run; default path: %s):\n",
              Crc32PathName(DefaultCrc32Path()));
  for (const auto& [SizeName, Bytes] : Sizes) {
    const std::string Prefix = std::string("Checksum/") + SizeName + "/";
    const double Table = Reporter.Throughput(Prefix + Crc32PathName(TCrc32Path::Table) + "/real_time");
    const double TableCpu = Reporter.CpuThroughput(Prefix + Crc32PathName(TCrc32Path::Table) + "/real_time");
    for (TCrc32Path Path : Paths) {
      const double Ours = Reporter.Throughput(Prefix + Crc32PathName(Path) + "/real_time");
      const double OursCpu = Reporter.CpuThroughput(Prefix + Crc32PathName(Path) + "/real_time");
      if (Table > 0 && Ours > 0)
        std::printf("  %-6s %-14s %10.1f MiB/s  %6.2f x the table  | per processor second: %10.1f MiB/s, %6.2f x\n",
                    SizeName, Crc32PathName(Path), Ours / (1 << 20), Ours / Table, OursCpu / (1 << 20),
                    OursCpu / TableCpu);
    }
  }
  benchmark::Shutdown();
  return 0;
}
