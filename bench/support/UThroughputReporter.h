// The console reporter of the throughput benchmarks, which also keeps each
// run's bytes per second, for the ratios printed after the runs.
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
  // "DecryptCBC/AES-NI/real_time"); 0 when no such run reported them.
  double Throughput(const std::string& Name) const;

private:
  std::map<std::string, double> FThroughput;
};
