// Upload throughput of a 256 MiB image over loopback, beside curl's
// active-mode upload of the same bytes to the same server in the same run,
// and once more with a reader polling the read position every 100 ms the way
// the progress monitor does. Two servers: the real one of the tests
// (pyftpdlib under Debian's python3, ZARNO_TEST_PYTHON), which writes to disk
// and is slower than either client, and the scripted fake told to count the
// bytes only, so that the clients themselves are measured. Prints the rates
// and the ratios per server (medians of five repetitions of three uploads).
//
// Run: ZARNO_TEST_PYTHON=/usr/bin/python3 bench_upload_throughput
#include "simulator/UDeviceFtpServer.h"
#include "stream/UMemoryStream.h"
#include "tests/support/URealFtpServer.h"
#include "tests/support/UTempFolder.h"
#include "upload/UFtpClient.h"
#include "upload/UProgressMonitor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t ImageSize = 256LL * 1024 * 1024;
constexpr char User[] = "bench";
constexpr char Password[] = "4711";

// The image in memory and in a file (for curl), the server and its folder,
// made once for all runs.
struct TSetup {
  TSetup()
  {
    fs::create_directory(Folder / "served");
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(ImageSize));
    std::mt19937_64 Random(7);
    for (std::size_t I = 0; I + 8 <= Bytes.size(); I += 8) {
      const std::uint64_t Value = Random();
      std::memcpy(&Bytes[I], &Value, 8);
    }
    Image.Write(Bytes.data(), ImageSize);
    ImageFile = Folder.Write("image.bin", Bytes);
    Server = std::make_unique<TRealFtpServer>(Folder.File("served"), User, Password);
    TFtpServerScript Counting;
    Counting.KeepData = false;
    Counting.Replies["PASS"] = "230 Logged in";
    Fake = std::make_unique<TDeviceFtpServer>(Counting);
  }

  // Argument 0 of a benchmark: the real server; 1: the counting fake.
  std::uint16_t Port(std::int64_t Which) const { return Which == 0 ? Server->Port() : Fake->Port(); }

  // In memory where there is a tmpfs, so that the disk's write-back does not
  // land on whichever upload comes next.
  TTempFolder Folder{TTempFolder::TPlace::Memory};
  std::string ImageFile;
  TMemoryStream Image;
  std::unique_ptr<TRealFtpServer> Server;
  std::unique_ptr<TDeviceFtpServer> Fake;
};

TSetup& Setup()
{
  static TSetup Instance;
  return Instance;
}

void UploadOnce(TSetup& S, std::uint16_t Port)
{
  TFtpClient Client;
  Client.SetHost("127.0.0.1");
  Client.SetPort(Port);
  Client.SetUsername(User);
  Client.SetPassword(Password);
  Client.Connect();
  Client.Store(S.Image, "zarno.bin");
  Client.Disconnect();
}

void BM_UploadOurs(benchmark::State& State)
{
  TSetup& S = Setup();
  for (auto _ : State)
    UploadOnce(S, S.Port(State.range(0)));
  State.SetBytesProcessed(State.iterations() * ImageSize);
}

// The progress monitor's work on its own thread: every 100 ms one atomic read
// of the position and the tick rule.
void BM_UploadOursWithProgressReader(benchmark::State& State)
{
  TSetup& S = Setup();
  std::atomic<bool> Running{true};
  std::atomic<int> Ticks{0};
  std::thread Reader([&] {
    while (Running.load()) {
      benchmark::DoNotOptimize(ProgressTick(S.Image.Size(), S.Image.Position()));
      ++Ticks;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  for (auto _ : State)
    UploadOnce(S, S.Port(State.range(0)));
  Running.store(false);
  Reader.join();
  State.SetBytesProcessed(State.iterations() * ImageSize);
  State.counters["ticks"] = Ticks.load();
}

void BM_UploadCurl(benchmark::State& State)
{
  TSetup& S = Setup();
  const std::string Command = "curl -s -S -T '" + S.ImageFile + "' --ftp-port - 'ftp://" + User + ":" +
                              Password + "@127.0.0.1:" + std::to_string(S.Port(State.range(0))) + "/curl.bin'";
  for (auto _ : State)
    if (std::system(Command.c_str()) != 0)
      State.SkipWithError("curl failed");
  State.SetBytesProcessed(State.iterations() * ImageSize);
}

BENCHMARK(BM_UploadCurl)->ArgName("fake")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UploadOurs)->ArgName("fake")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UploadOursWithProgressReader)
    ->ArgName("fake")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

// The console report, then the rates side by side.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& Runs) override
  {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& R : Runs)
      if (!R.error_occurred && R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
        FRates[R.run_name.function_name + "/" + R.run_name.args] =
            R.counters.at("bytes_per_second").value / (1024.0 * 1024.0);
  }
  void Finalize() override
  {
    ConsoleReporter::Finalize();
    std::printf("\n256 MiB over loopback, MiB/s:\n");
    for (const char* Server : {"fake:0", "fake:1"}) {
      const double Curl = FRates[std::string("BM_UploadCurl") + "/" + Server];
      const double Ours = FRates[std::string("BM_UploadOurs") + "/" + Server];
      const double Polled = FRates[std::string("BM_UploadOursWithProgressReader") + "/" + Server];
      std::printf("  %-26s ours %5.0f  curl %5.0f  ours/curl %.2f  ours with progress reader %5.0f (%.2f)\n",
                  Server == std::string("fake:0") ? "real server (pyftpdlib):" : "counting fake server:", Ours,
                  Curl, Curl > 0 ? Ours / Curl : 0.0, Polled, Ours > 0 ? Polled / Ours : 0.0);
    }
  }

private:
  std::map<std::string, double> FRates;
};

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  return 0;
}
