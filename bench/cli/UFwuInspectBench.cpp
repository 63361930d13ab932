// zarno-fwu inspect of a 64 MiB package beside `openssl enc -d
// -aes-256-cbc -nopad` of the same file with the build's own key and IV, each
// a whole process from its start to its end, run in pairs whose order
// alternates so that both meet the machine in the same state. Prints the
// processor and its paths first, then the medians and ranges of both and of
// the pairs' ratios.
//
// Goal: inspect at least as fast as openssl enc -d (a ratio of at least 1).
#include "bench/support/UMachineText.h"
#include "package/UPackageWriter.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/UTempFolder.h"

#include <ZarnoBuildSettings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t PackageBytes = std::size_t{64} << 20;
constexpr int DefaultPairs = 21;

std::string Hex(const std::uint8_t* Bytes, std::size_t Count)
{
  static const char Digits[] = "0123456789abcdef";
  std::string Text;
  for (std::size_t i = 0; i < Count; ++i) {
    Text += Digits[Bytes[i] >> 4];
    Text += Digits[Bytes[i] & 15];
  }
  return Text;
}

// Milliseconds from the start of Program to its end; it must end with 0.
double RunMs(const std::string& Program, const std::vector<std::string>& Arguments)
{
  const auto Start = std::chrono::steady_clock::now();
  TChildProcess Child(Program, Arguments);
  if (Child.Wait(1min) != 0)
    throw std::runtime_error(Program + " failed: " + Child.ErrorOutput());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

struct TFigures {
  double Median = 0;
  double Min = 0;
  double Max = 0;
};

TFigures Of(std::vector<double> Values)
{
  std::sort(Values.begin(), Values.end());
  const std::size_t N = Values.size();
  const double Median = N % 2 ? Values[N / 2] : (Values[N / 2 - 1] + Values[N / 2]) / 2;
  return {Median, Values.front(), Values.back()};
}

}  // namespace

int main(int argc, char** argv)
{
  const int Pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultPairs;
  std::printf("%s", MachineText().c_str());

  TPackageContent Content;
  Content.Payload.resize(PackageBytes - 40);
  std::mt19937 Generator(7);
  for (auto& B : Content.Payload)
    B = static_cast<std::uint8_t>(Generator());
  Content.VersionText = "bench";
  const TTempFolder Folder;
  const std::string Package =
      Folder.Write("bench.fwu", MakePackage(Content, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV));

  const std::vector<std::string> Inspect{"inspect", Package};
  const std::vector<std::string> Enc{"enc", "-d", "-aes-256-cbc", "-nopad",
                                     "-K", Hex(ZarnoBuildSettings::PackageKey, 32),
                                     "-iv", Hex(ZarnoBuildSettings::PackageIV, 16),
                                     "-in", Package, "-out", "/dev/null"};
  // A first pair unmeasured: the file in the page cache, both programs loaded once.
  RunMs(ZARNO_FWU, Inspect);
  RunMs(ZARNO_OPENSSL, Enc);

  std::vector<double> Ours, Theirs, Ratios;
  for (int Pair = 0; Pair < Pairs; ++Pair) {
    double A = 0, B = 0;
    if (Pair % 2 == 0) {
      A = RunMs(ZARNO_FWU, Inspect);
      B = RunMs(ZARNO_OPENSSL, Enc);
    } else {
      B = RunMs(ZARNO_OPENSSL, Enc);
      A = RunMs(ZARNO_FWU, Inspect);
    }
    Ours.push_back(A);
    Theirs.push_back(B);
    Ratios.push_back(B / A);
  }
  const TFigures O = Of(Ours), T = Of(Theirs), R = Of(Ratios);
  std::printf("\nA whole process over the same %zu MiB package, %d pairs in alternating order:\n",
              PackageBytes >> 20, Pairs);
  std::printf("  zarno-fwu inspect                    median %7.1f ms  (%.1f-%.1f)\n", O.Median, O.Min, O.Max);
  std::printf("  openssl enc -d -aes-256-cbc -nopad   median %7.1f ms  (%.1f-%.1f)\n", T.Median, T.Min, T.Max);
  std::printf("  openssl's time / inspect's, per pair: median %.2f  (%.2f-%.2f)  goal >= 1\n", R.Median, R.Min,
              R.Max);
  return 0;
}
