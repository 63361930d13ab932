// zarno-fwu send --verify to 32 simulated devices that restart 3 s after the
// upload and stay silent for 3 s, as a rack of real devices does: with
// --jobs 8 beside --jobs 32. --jobs bounds the uploads; the waits for the
// devices' new versions go on beside them, so the 8 take about as long as
// the 32.
//
// Goal: --jobs 8 within 1.3 times --jobs 32.
#include "simulator/UDeviceSimulator.h"
#include "package/UPackageWriter.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/UTempFolder.h"

#include <ZarnoBuildSettings.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

constexpr int Devices = 32;

std::string Host(int Device) { return "127.0.4." + std::to_string(1 + Device); }

// The devices, made once for all runs: each takes a good image, restarts 3 s
// after it for 3 s, and then reports new versions.
struct TSetup {
  TSetup()
  {
    TPackageContent Content;
    Content.Payload.assign(64 * 1024, 0x5a);
    Content.VersionText = "bench";
    Package = Folder.Write("bench.fwu", MakePackage(Content, ZarnoBuildSettings::PackageKey,
                                                    ZarnoBuildSettings::PackageIV));
    for (int Device = 0; Device < Devices; ++Device) {
      TSimulatorOptions Options;
      Options.Address = Host(Device);
      Options.UdpPort = Device == 0 ? 0 : Racks.front()->UdpPort();
      Options.FtpPort = Device == 0 ? 0 : Racks.front()->FtpPort();
      Options.StoreFolder = (Folder / ("device-" + std::to_string(Device))).string();
      Options.ApplyAfter = 3s;
      Options.RestartTime = 3s;
      Racks.push_back(std::make_unique<TDeviceSimulator>(Options, ZarnoBuildSettings::FtpUser,
                                                         ZarnoBuildSettings::FtpPassword, [](const std::string&) {}));
    }
  }

  TTempFolder Folder{TTempFolder::TPlace::Memory};
  std::string Package;
  std::vector<std::unique_ptr<TDeviceSimulator>> Racks;
};

TSetup& Setup()
{
  static TSetup Instance;
  return Instance;
}

// One run of the program, to its end: every device verified.
void SendAndVerify(int Jobs)
{
  TSetup& S = Setup();
  std::vector<std::string> Arguments{"send", S.Package, "--verify", "--json", "--jobs", std::to_string(Jobs),
                                     "--udp-port", std::to_string(S.Racks.front()->UdpPort()), "--ftp-port",
                                     std::to_string(S.Racks.front()->FtpPort())};
  for (int Device = 0; Device < Devices; ++Device)
    Arguments.push_back(Host(Device));
  TChildProcess Program(ZARNO_FWU, Arguments);
  if (Program.Wait(std::chrono::minutes(3)) != 0)
    throw std::runtime_error("zarno-fwu failed: " + Program.Output() + Program.ErrorOutput());
}

void BM_SendAndVerify(benchmark::State& State)
{
  Setup();
  for (auto _ : State) {
    try {
      SendAndVerify(static_cast<int>(State.range(0)));
    } catch (const std::exception& Error) {
      State.SkipWithError(Error.what());
      break;
    }
  }
}
// One run each: a run takes seconds by design.
BENCHMARK(BM_SendAndVerify)->ArgName("jobs")->Arg(8)->Arg(32)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

class TGoalReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& Runs) override
  {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& R : Runs)
      if (!R.error_occurred)
        FSeconds[R.run_name.args] = R.GetAdjustedRealTime();  // the unit is s
  }
  void Finalize() override
  {
    ConsoleReporter::Finalize();
    const double Eight = FSeconds["jobs:8"];
    const double All = FSeconds["jobs:32"];
    std::printf("\n32 devices, each restarting 3 s after its upload for 3 s, send --verify: --jobs 8 %.1f s, "
                "--jobs 32 %.1f s (%.2fx)\n",
                Eight, All, All > 0 ? Eight / All : 0.0);
    std::printf("Goal: --jobs 8 within 1.30x of --jobs 32.\n");
  }

private:
  std::map<std::string, double> FSeconds;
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
