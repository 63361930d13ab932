// The package checksum on each path beside the reference table and ISA-L's
// crc32_ieee, in bytes per second: over a 64 MiB package body (from memory)
// and over one 8 KiB chunk (from the first-level cache), with each path's
// speed relative to the table and to ISA-L. Prints the processor and its
// paths first, and refuses to run when ISA-L's result is not ours.
#include "bench/checksum/UIsalCrc32.h"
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

void BM_IsalChecksum(benchmark::State& State, std::size_t Bytes)
{
  const std::uint8_t* Data = Body().data();
  for (auto _ : State)
    benchmark::DoNotOptimize(IsalCrc32Update(0, Data, Bytes));
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes));
}

constexpr const char* IsalName = "ISA-L";

}  // namespace

int main(int argc, char** argv)
{
  std::printf("%s", MachineText().c_str());
  std::vector<TCrc32Path> Paths;
  for (TCrc32Path Path : AllCrc32Paths)
    if (Crc32PathSupported(Path))
      Paths.push_back(Path);
  // Every path and ISA-L give the table's register over each size, from 0
  // and from a register carried in; a yardstick that computes another
  // checksum would measure nothing.
  const std::pair<const char*, std::size_t> Sizes[] = {{"64MiB", Body().size()}, {"8KiB", 8192}};
  for (const auto& [SizeName, Bytes] : Sizes)
    for (std::uint32_t Reg : {0u, 0x9E3779B9u}) {
      const std::uint32_t Expected = Crc32Update(TCrc32Path::Table, Reg, Body().data(), Bytes);
      for (TCrc32Path Path : Paths)
        if (Crc32Update(Path, Reg, Body().data(), Bytes) != Expected) {
          std::fprintf(stderr, "%s path and the table disagree over %s\n", Crc32PathName(Path), SizeName);
          return 1;
        }
      if (const std::uint32_t Isal = IsalCrc32Update(Reg, Body().data(), Bytes); Isal != Expected) {
        std::fprintf(stderr,
                     "ISA-L's crc32_ieee and the table disagree over %s from register %08X: %08X against %08X; "
                     "no figures\n",
                     SizeName, Reg, Isal, Expected);
        return 1;
      }
    }

  for (const auto& [SizeName, Bytes] : Sizes) {
    const std::string Prefix = std::string("Checksum/") + SizeName + "/";
    for (TCrc32Path Path : Paths)
      benchmark::RegisterBenchmark((Prefix + Crc32PathName(Path)).c_str(), BM_Checksum, Path, Bytes)->UseRealTime();
    benchmark::RegisterBenchmark((Prefix + IsalName).c_str(), BM_IsalChecksum, Bytes)->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  TThroughputReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  std::printf("\nChecksum throughput beside the reference table and ISA-L's crc32_ieee (same run; default path: %s):\n",
              Crc32PathName(DefaultCrc32Path()));
  for (const auto& Size : Sizes) {
    const char* const SizeName = Size.first;
    const std::string Prefix = std::string("Checksum/") + SizeName + "/";
    const double Table = Reporter.Throughput(Prefix + Crc32PathName(TCrc32Path::Table) + "/real_time");
    const double TableCpu = Reporter.CpuThroughput(Prefix + Crc32PathName(TCrc32Path::Table) + "/real_time");
    const double Isal = Reporter.Throughput(Prefix + IsalName + "/real_time");
    const double IsalCpu = Reporter.CpuThroughput(Prefix + IsalName + "/real_time");
    // One line per path and one for ISA-L, each against the table and ISA-L.
    auto Line = [&](const char* Name, double Ours, double OursCpu) {
      if (Table > 0 && Isal > 0 && Ours > 0)
        std::printf("  %-6s %-14s %10.1f MiB/s  %6.2f x the table  %6.2f x ISA-L  "
                    "| per processor second: %10.1f MiB/s, %6.2f x, %6.2f x\n",
                    SizeName, Name, Ours / (1 << 20), Ours / Table, Ours / Isal, OursCpu / (1 << 20),
                    OursCpu / TableCpu, OursCpu / IsalCpu);
    };
    for (TCrc32Path Path : Paths)
      Line(Crc32PathName(Path), Reporter.Throughput(Prefix + Crc32PathName(Path) + "/real_time"),
           Reporter.CpuThroughput(Prefix + Crc32PathName(Path) + "/real_time"));
    Line(IsalName, Isal, IsalCpu);
  }
  benchmark::Shutdown();
  return 0;
}
