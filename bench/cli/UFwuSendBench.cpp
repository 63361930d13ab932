// zarno-fwu's send of a 16 MiB image to 1, 8 and 32 simulated devices on
// loopback, all at once: the aggregate throughput beside a single device's
// in the same run, and the peak memory of the program itself (a child
// process, its maximum resident set) beside the image size. The devices count
// the bytes without keeping them, so that the updater is what is measured.
//
// Goals: with 8 devices the aggregate throughput is at least 0.8 of a single
// device's; the peak memory stays within the image size plus 16 MiB.
#include "cli/UDeviceRun.h"
#include "stream/UImageReader.h"
#include "cli/UUploadRun.h"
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

std::string Host(int Device) { return "127.0.0." + std::to_string(201 + Device); }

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
  }
  std::uint16_t Port() const { return Devices[0]->Port(); }

  TTempFolder Folder{TTempFolder::TPlace::Memory};
  std::string PackageFile;
  TMemoryStream Image;
  std::vector<std::unique_ptr<TDeviceFtpServer>> Devices;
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
void BM_Send(benchmark::State& State)
{
  TSetup& S = Setup();
  const int Count = static_cast<int>(State.range(0));
  std::vector<std::string> Hosts;
  std::vector<TNamedDevice> Devices;
  for (int Device = 0; Device < Count; ++Device) {
    Hosts.push_back(Host(Device));
    Devices.push_back({Hosts.back(), LookUpDevice(Hosts.back()), {}});
  }
  TUploadSettings Settings;
  Settings.Port = S.Port();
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
BENCHMARK(BM_Send)->ArgName("devices")->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime()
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
std::int64_t ProgramPeakMemory(int Count)
{
  TSetup& S = Setup();
  std::vector<std::string> Arguments{"send", S.PackageFile, "--json", "--jobs", std::to_string(Count),
                                     "--ftp-port", std::to_string(S.Port())};
  for (int Device = 0; Device < Count; ++Device)
    Arguments.push_back(Host(Device));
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
      if (!R.error_occurred && R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
        FRates[R.run_name.args] = R.counters.at("bytes_per_second").value / (1024.0 * 1024.0);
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
  }

private:
  std::map<std::string, double> FRates;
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
