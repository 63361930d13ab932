// Duration of one version query against the simulated device on loopback, in
// real time with the real tick, and the processor time that the calling
// (user interface) thread spends in it; each beside the protocol's own
// minimum, the sum of its waits and of the receive time-outs that expire.
// Pumps: "Rest", the query's own, which only rests; "CommandLine", the
// pump of zarno-fwu, which rests and looks for Ctrl+C; "Spin", a pump that
// returns at once, so that the wait polls the clock without rest.
// Goals: processor time at most 10 % of the duration, and the duration
// within 2 ms of the protocol's minimum.
#include "cli/device/UCancel.h"
#include "cli/device/UVersionsRun.h"
#include "simulator/UVersionResponder.h"
#include "version/UVersionProtocol.h"
#include "version/UVersionQuery.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <time.h>

namespace {

enum class TDevice { FullAnswer, Silent, RepeatsThirteenTimesPerAttempt };
enum class TPump { Rest, CommandLine, Spin };

void Script(TVersionResponder& Device, TDevice Kind)
{
  switch (Kind) {
  case TDevice::FullAnswer:
    Device.ScriptHandshakes({}, TResponderAnswer::Code(0xA1));
    Device.ScriptRequests({}, TResponderAnswer::Raw({0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0x03, 0x01, 0x02, 0x0A, 0xA6}));
    break;
  case TDevice::Silent:
    break;
  case TDevice::RepeatsThirteenTimesPerAttempt:
    // Every handshake gets the repeat code: each attempt runs its 13 cycles.
    Device.ScriptHandshakes({}, TResponderAnswer::Code(0xA2));
    break;
  }
}

// Sum of the waits in ms: the protocol's pauses, and the receive time-out
// for each receive that gets nothing.
double ProtocolMinimumMs(TDevice Kind)
{
  using namespace VersionProtocol;
  const double ReceiveMs = std::chrono::duration<double, std::milli>(TVersionQuery::DefaultReceiveTimeout).count();
  switch (Kind) {
  case TDevice::FullAnswer:
    return HandshakeWaitMs + RequestWaitMs + CheckWaitMs;
  case TDevice::Silent:
    return HandshakeWaitMs + ReceiveMs + RetryWaitMs + HandshakeWaitMs + ReceiveMs;
  case TDevice::RepeatsThirteenTimesPerAttempt:
    return MaxHandshakeCycles * HandshakeWaitMs + RetryWaitMs + MaxHandshakeCycles * HandshakeWaitMs;
  }
  return 0;
}

// Processor time of the calling thread, in ms.
double ThreadCpuMs()
{
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_nsec) / 1e6;
}

struct TFigures {
  double MeanMs = 0;
  double OverMinMs = 0;
  double CpuMs = 0;
};
std::map<std::string, TFigures> Results;  // by the name given at registration

void BM_VersionQuery(benchmark::State& State, const std::string& Name, TDevice Kind, TPump Pump)
{
  TVersionResponder Device;
  Script(Device, Kind);
  TVersionQuery Query;
  const TCancel Cancel;
  if (Pump == TPump::CommandLine)
    UseCommandLineWaits(Query, Cancel);
  else if (Pump == TPump::Spin)
    Query.SetMessagePump([](std::chrono::microseconds) {});

  double TotalMs = 0, CpuMs = 0;
  for (auto _ : State) {
    const double CpuBefore = ThreadCpuMs();
    const auto Start = std::chrono::steady_clock::now();
    Query.Run("127.0.0.1", Device.Port());
    TotalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    CpuMs += ThreadCpuMs() - CpuBefore;
  }
  if (Kind == TDevice::FullAnswer && Query.Cop() != 3)
    State.SkipWithError("the device's answer was not read");
  const auto N = static_cast<double>(State.iterations());
  const TFigures F{TotalMs / N, TotalMs / N - ProtocolMinimumMs(Kind), CpuMs / N};
  Results[Name] = F;
  State.counters["protocol_min_ms"] = ProtocolMinimumMs(Kind);
  State.counters["over_min_ms"] = F.OverMinMs;
  State.counters["thread_cpu_ms"] = F.CpuMs;
  State.counters["cpu_share_pct"] = 100 * F.CpuMs / F.MeanMs;
}

}  // namespace

int main(int argc, char** argv)
{
  const struct {
    const char* Device;
    TDevice Kind;
    int Iterations;
  } Devices[] = {{"FullAnswer", TDevice::FullAnswer, 20},
                 {"Silent", TDevice::Silent, 12},
                 {"ThirteenRepeats", TDevice::RepeatsThirteenTimesPerAttempt, 3}};
  const std::pair<const char*, TPump> Pumps[] = {{"Rest", TPump::Rest}, {"CommandLine", TPump::CommandLine}, {"Spin", TPump::Spin}};
  std::vector<std::string> Names;
  Names.reserve(std::size(Devices) * std::size(Pumps));
  for (const auto& D : Devices)
    for (const auto& [PumpName, Pump] : Pumps) {
      Names.push_back(std::string("VersionQuery/") + D.Device + "/" + PumpName);
      benchmark::RegisterBenchmark(Names.back().c_str(), BM_VersionQuery, Names.back(), D.Kind, Pump)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(D.Iterations);
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  std::printf("\nPer query (Spin: a pump that returns at once, so that the wait polls without rest):\n");
  std::printf("  %-40s %10s %10s %10s %8s\n", "", "duration", "over min", "thread cpu", "cpu share");
  for (const std::string& Name : Names)
    if (const auto It = Results.find(Name); It != Results.end()) {
      const TFigures& F = It->second;
      std::printf("  %-40s %7.1f ms %7.2f ms %7.1f ms %8.1f %%\n", Name.c_str(), F.MeanMs, F.OverMinMs, F.CpuMs,
                  100 * F.CpuMs / F.MeanMs);
    }
  benchmark::Shutdown();
  return 0;
}
