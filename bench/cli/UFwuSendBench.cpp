// zarno-fwu's send of a 16 MiB image to 1, 8 and 32 simulated devices on
// loopback, all at once: the aggregate throughput beside a single device's
// in the same run, and the peak memory of the program itself (a child
// process, its maximum resident set) beside the image size. The devices count
// the bytes without keeping them, so that the updater is what is measured.
//
// Then a rack as slow as real devices: 32 devices each reading at 10 MB/s
// (a link of that rate), all at once with --jobs 32, beside one such device
// alone.
//
// Goals: with 8 devices the aggregate throughput is at least 0.8 of a single
// device's; the peak memory stays within the image size plus 16 MiB. The 32
// devices at 10 MB/s take at most 1.1 times as long as the one, within the
// same memory.
#include "cli/run/UDeviceRun.h"
#include "stream/UImageReader.h"
#include "cli/device/UUploadRun.h"
#include "simulator/UDeviceFtpServer.h"
#include "package/UPackageLoader.h"
#include "package/UPackageType.h"
#include "package/UPackageWriter.h"
#include "stream/UMemoryStream.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/UTempFolder.h"

#include <ZarnoBuildSettings.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

constexpr std::size_t PayloadSize = 16 * 1024 * 1024;
constexpr int MostDevices = 32;
const int DeviceCounts[] = {1, 8, 32};
constexpr std::int64_t LinkRate = 10000000;  // bytes per second of each slow device

std::string Host(int Device) { return "127.0.0." + std::to_string(201 + Device); }
std::string SlowHost(int Device) { return "127.0.0." + std::to_string(151 + Device); }

// The package file, its image loaded once, and the devices, made once for all runs.
struct TSetup {
  TSetup()
  {
    TPackageContent Content;
    Content.Payload.resize(PayloadSize);
    for (std::size_t I = 0; I < PayloadSize; ++I)
      Content.Payload[I] = static_cast<std::uint8_t>(I * 2654435761u >> 13);
    Content.VersionText = "bench";
    const std::vector<std::uint8_t> Package =
        MakePackage(Content, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
    PackageFile = Folder.Write("bench.fwu", Package);
    LoadPackage(PackageFile, Image, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);

    TFtpServerScript Script;
    Script.KeepData = false;
    Script.KeepLog = false;
    Script.Login = TFtpServerLogin{ZarnoBuildSettings::FtpUser, ZarnoBuildSettings::FtpPassword};
    for (int Device = 0; Device < MostDevices; ++Device)
      Devices.push_back(std::make_unique<TDeviceFtpServer>(Script, Device == 0 ? 0 : Devices[0]->Port(),
                                                           asio::ip::make_address_v4(Host(Device))));
    Script.LinkRate = LinkRate;
    for (int Device = 0; Device < MostDevices; ++Device)
      SlowDevices.push_back(std::make_unique<TDeviceFtpServer>(
          Script, Device == 0 ? 0 : SlowDevices[0]->Port(), asio::ip::make_address_v4(SlowHost(Device))));
  }
  std::uint16_t Port() const { return Devices[0]->Port(); }
  std::uint16_t SlowPort() const { return SlowDevices[0]->Port(); }

  TTempFolder Folder{TTempFolder::TPlace::Memory};
  std::string PackageFile;
  TMemoryStream Image;
  std::vector<std::unique_ptr<TDeviceFtpServer>> Devices;
  std::vector<std::unique_ptr<TDeviceFtpServer>> SlowDevices;  // each at LinkRate
};

TSetup& Setup()
{
  static TSetup Instance;
  return Instance;
}

class TQuietReport final : public TReport {
public:
  void StepBegun(std::size_t, TStep) override {}
  void Finished(std::size_t, const TDeviceResult&) override {}
  void End(const std::vector<TDeviceResult>&) override {}
};

// The send of zarno-fwu once the package is loaded: every device at once,
// each with its own read of the one image.
void Send(benchmark::State& State, bool Slow)
{
  TSetup& S = Setup();
  const int Count = static_cast<int>(State.range(0));
  std::vector<std::string> Hosts;
  std::vector<TNamedDevice> Devices;
  for (int Device = 0; Device < Count; ++Device) {
    Hosts.push_back(Slow ? SlowHost(Device) : Host(Device));
    Devices.push_back({Hosts.back(), LookUpDevice(Hosts.back()), {}});
  }
  TUploadSettings Settings;
  Settings.Port = Slow ? S.SlowPort() : S.Port();
  Settings.User = ZarnoBuildSettings::FtpUser;
  Settings.Password = ZarnoBuildSettings::FtpPassword;
  const std::span<const std::uint8_t> Image(S.Image.Data(), static_cast<std::size_t>(S.Image.Size()));
  const TPackageType& ZarnoMain = *FindPackageType(PackageKindMain, PackageVariantZarno);
  for (auto _ : State) {
    std::vector<std::unique_ptr<TImageReader>> Readers;
    for (int Device = 0; Device < Count; ++Device)
      Readers.push_back(std::make_unique<TImageReader>(Image));
    TCancel Cancel;
    TQuietReport Report;
    const auto Results = RunDevices(Hosts, Count, Report, [&](std::size_t Device, const auto& OnStep) {
      return UploadImage(Devices[Device], Settings, ZarnoMain, *Readers[Device], Cancel, OnStep);
    });
    if (RunExitCode(Results) != 0)
      State.SkipWithError(("a device failed: " + Results[0].Error + " " + Results[0].Detail).c_str());
  }
  State.SetBytesProcessed(State.iterations() * Count * S.Image.Size());
}

void BM_Send(benchmark::State& State) { Send(State, false); }
BENCHMARK(BM_Send)->ArgName("devices")->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MinTime(2.0)->Repetitions(3)->ReportAggregatesOnly(true);

// Each device reads at 10 MB/s: the rack should take as long as its slowest device.
void BM_SendAt10MBps(benchmark::State& State) { Send(State, true); }
BENCHMARK(BM_SendAt10MBps)->ArgName("devices")->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MinTime(2.0)->Repetitions(3)->ReportAggregatesOnly(true);

// The high-water mark of the resident memory of a running process ("VmHWM"
// of its status), in bytes; 0 once it has ended.
std::int64_t HighWaterMark(long long Pid)
{
  std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("VmHWM:", 0) == 0)
      return std::stoll(Line.substr(6)) * 1024;
  return 0;
}

// The peak resident memory, in bytes, of one run of the program itself. Read
// from the running process: what wait4 reports of a child also counts the
// memory of this process, which it shared until the exec.
std::int64_t ProgramPeakMemory(int Count, bool Slow = false)
{
  TSetup& S = Setup();
  std::vector<std::string> Arguments{"send", S.PackageFile, "--json", "--jobs", std::to_string(Count),
                                     "--ftp-port", std::to_string(Slow ? S.SlowPort() : S.Port())};
  for (int Device = 0; Device < Count; ++Device)
    Arguments.push_back(Slow ? SlowHost(Device) : Host(Device));
  TChildProcess Program(ZARNO_FWU, Arguments);
  std::int64_t Peak = 0;
  while (Program.Running()) {
    Peak = std::max(Peak, HighWaterMark(Program.Id()));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (Program.Wait(std::chrono::minutes(1)) != 0)
    throw std::runtime_error("zarno-fwu failed: " + Program.ErrorOutput());
  return Peak;
}

// The console report, then the figures against the goals.
class TGoalReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& Runs) override
  {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& R : Runs)
      if (!R.error_occurred && R.run_type == Run::RT_Aggregate && R.aggregate_name == "median") {
        if (R.run_name.function_name == "BM_Send")
          FRates[R.run_name.args] = R.counters.at("bytes_per_second").value / (1024.0 * 1024.0);
        else
          FSlowSeconds[R.run_name.args] = R.GetAdjustedRealTime() / 1000.0;  // the unit is ms
      }
  }
  void Finalize() override
  {
    ConsoleReporter::Finalize();
    const double Single = FRates["devices:1"];
    const double ImageMiB = static_cast<double>(Setup().Image.Size()) / (1024.0 * 1024.0);
    std::printf("\nSend of a %.0f MiB image on loopback, all devices at once (median of 3):\n", ImageMiB);
    for (const int Count : DeviceCounts) {
      const double Rate = FRates["devices:" + std::to_string(Count)];
      const double Peak = static_cast<double>(ProgramPeakMemory(Count)) / (1024.0 * 1024.0);
      std::printf("  %2d device%s  aggregate %6.0f MiB/s (%.2f of one device)   zarno-fwu peak memory %5.1f MiB "
                  "(image + %.1f MiB)\n",
                  Count, Count == 1 ? " " : "s", Rate, Single > 0 ? Rate / Single : 0.0, Peak, Peak - ImageMiB);
    }
    std::printf("Goals: 8 devices at least 0.80 of one; peak memory within the image + 16 MiB.\n");

    const double One = FSlowSeconds["devices:1"];
    const double Rack = FSlowSeconds["devices:32"];
    const double SlowPeak = static_cast<double>(ProgramPeakMemory(MostDevices, true)) / (1024.0 * 1024.0);
    std::printf("\nEach device at %.0f MB/s (median of 3): 1 device %.2f s, 32 devices with --jobs 32 %.2f s "
                "(%.3f of one)   zarno-fwu peak memory %5.1f MiB (image + %.1f MiB)\n",
                static_cast<double>(LinkRate) / 1e6, One, Rack, One > 0 ? Rack / One : 0.0, SlowPeak,
                SlowPeak - ImageMiB);
    std::printf("Goals: the 32 within 1.10 of the one; peak memory within the image + 16 MiB.\n");
  }

private:
  std::map<std::string, double> FRates;
  std::map<std::string, double> FSlowSeconds;  // real time of one send
};

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  TGoalReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  return 0;
}
