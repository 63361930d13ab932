// zarno-fwu scan of the loopback network 127.0.0.0/24 holding 20 simulated
// devices (version responders on 127.0.0.201-220), at the default rate of
// 200 datagrams a second, with the devices queried 8 (the default) and 32 at
// a time. Beside the time, the floor that the protocol's own waits and the
// rate impose: every address once and the silent ones again at the rate, the
// handshake wait after each of the two rounds, and one full query (its
// handshake, request and check waits) for each batch of --jobs devices; and
// the floor of the first round alone (addresses / rate + the handshake wait
// + one full query).
// Goal: within 0.5 s of the floor; a /24 in a few seconds.
#include "cli/commands/UFwuProgram.h"
#include "simulator/UVersionResponder.h"
#include "version/UVersionProtocol.h"
#include "version/UVersionScan.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int DeviceCount = 20;
constexpr int Addresses = 254;

struct TRack {
  TRack()
  {
    for (int Device = 0; Device < DeviceCount; ++Device) {
      Devices.push_back(std::make_unique<TVersionResponder>(
          Device == 0 ? 0 : Devices[0]->Port(), asio::ip::make_address_v4("127.0.0." + std::to_string(201 + Device))));
      Devices.back()->SetRecording(false);
      Devices.back()->ScriptHandshakes({}, TResponderAnswer::Code(VersionProtocol::ProceedCode));
      Devices.back()->ScriptRequests(
          {}, TResponderAnswer::Raw({0xA1, 0xC9, 0x0F, 0x05, 0xA6, 0x0C, 0x02, 0x01, 0x00, 0xA6}));
    }
  }
  std::vector<std::unique_ptr<TVersionResponder>> Devices;
};

double FullQuerySeconds()
{
  using namespace VersionProtocol;
  return (HandshakeWaitMs + RequestWaitMs + CheckWaitMs) / 1000.0;
}

void BM_ScanSlashTwentyFour(benchmark::State& State)
{
  static TRack Rack;
  const int Jobs = static_cast<int>(State.range(0));
  const double Rate = TScanSettings::DefaultRate;
  const double Wait = VersionProtocol::HandshakeWaitMs / 1000.0;
  const int Batches = (DeviceCount + Jobs - 1) / Jobs;
  const double Floor = (Addresses + (Addresses - DeviceCount)) / Rate + 2 * Wait + Batches * FullQuerySeconds();
  const double FirstRoundFloor = Addresses / Rate + Wait + FullQuerySeconds();
  double Seconds = 0;
  int Found = 0;
  for (auto _ : State) {
    std::ostringstream Out;
    std::ostringstream Err;
    TCancel Cancel;
    const auto Start = std::chrono::steady_clock::now();
    const int Status = RunFwu({"scan", "127.0.0.0/24", "--json", "--jobs", std::to_string(Jobs), "--udp-port",
                               std::to_string(Rack.Devices[0]->Port())},
                              {Out, Err, std::nullopt}, Cancel);
    Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    State.SetIterationTime(Seconds);
    std::istringstream Lines(Out.str());
    Found = 0;
    for (std::string Line; std::getline(Lines, Line);)
      Found += Line.find("\"outcome\":\"done\"") != std::string::npos;
    if (Status != 0 || Found != DeviceCount)
      State.SkipWithError(("found " + std::to_string(Found) + " of 20, status " + std::to_string(Status)).c_str());
  }
  State.counters["seconds"] = Seconds;
  State.counters["floor_s"] = Floor;
  State.counters["over_floor_s"] = Seconds - Floor;
  State.counters["first_round_floor_s"] = FirstRoundFloor;
  State.counters["found"] = Found;
}

BENCHMARK(BM_ScanSlashTwentyFour)->Arg(8)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
