// Duration of one version query against the fake device on loopback, in
// real time with the real tick, and the CPU time that the calling (user
// interface) thread spends in it; each beside the protocol's own minimum,
// the sum of its waits and of the receive time-outs that expire.
#include "device/UVersionResponder.h"
#include "version/UVersionQuery.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

enum class TDevice { FullAnswer, Silent, RepeatsThirteenTimesPerAttempt };
enum class TPump { Nothing, QtEvents };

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

// Sum of the waits in ms: handshake cycle 100, request 50, checks 5,
// retry 30, and 10 for each receive that gets nothing.
double ProtocolMinimumMs(TDevice Kind)
{
  switch (Kind) {
  case TDevice::FullAnswer:
    return 100 + 50 + 5;
  case TDevice::Silent:
    return 100 + 10 + 30 + 100 + 10;
  case TDevice::RepeatsThirteenTimesPerAttempt:
    return 13 * 100 + 30 + 13 * 100;
  }
  return 0;
}

void BM_VersionQuery(benchmark::State& State, TDevice Kind, TPump Pump)
{
  TVersionResponder Device;
  Script(Device, Kind);
  TVersionQuery Query;
  if (Pump == TPump::QtEvents)
    Query.SetMessagePump([] { QCoreApplication::processEvents(); });

  double TotalMs = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    Query.Run("127.0.0.1", Device.Port());
    TotalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  }
  if (Kind == TDevice::FullAnswer && Query.Cop() != 3)
    State.SkipWithError("the device's answer was not read");
  const double MeanMs = TotalMs / static_cast<double>(State.iterations());
  State.counters["protocol_min_ms"] = ProtocolMinimumMs(Kind);
  State.counters["over_min_ms"] = MeanMs - ProtocolMinimumMs(Kind);
}

void Register(const char* Name, TDevice Kind, TPump Pump, int Iterations)
{
  benchmark::RegisterBenchmark(Name, BM_VersionQuery, Kind, Pump)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(Iterations);
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  Register("VersionQuery/FullAnswer/NoPump", TDevice::FullAnswer, TPump::Nothing, 20);
  Register("VersionQuery/FullAnswer/QtPump", TDevice::FullAnswer, TPump::QtEvents, 20);
  Register("VersionQuery/Silent/NoPump", TDevice::Silent, TPump::Nothing, 12);
  Register("VersionQuery/Silent/QtPump", TDevice::Silent, TPump::QtEvents, 12);
  Register("VersionQuery/ThirteenRepeats/NoPump", TDevice::RepeatsThirteenTimesPerAttempt, TPump::Nothing, 3);
  Register("VersionQuery/ThirteenRepeats/QtPump", TDevice::RepeatsThirteenTimesPerAttempt, TPump::QtEvents, 3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
