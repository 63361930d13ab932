// The console reporter of the throughput benchmarks, which also keeps each
// run's bytes per second, of real time and of the thread's processor time,
// for the ratios printed after the runs. On a machine shared with other
// work, the processor time's figures are the steadier ones.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TThroughputReporter : public benchmark::ConsoleReporter {
public:
  TThroughputReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& Runs) override;

  // Bytes per second of the run Name as the console shows it (for example
  // "DecryptCBC/AES-NI/real_time"), or the median of its repetitions when
  // the benchmark was repeated; 0 when no such run reported them.
  double Throughput(const std::string& Name) const;
  // The same per second of the benchmark thread's processor time.
  double CpuThroughput(const std::string& Name) const;

private:
  static double Find(const std::map<std::string, double>& Figures, const std::string& Name);

  std::map<std::string, double> FThroughput;
  std::map<std::string, double> FCpuThroughput;
};
