#include "bench/support/UThroughputReporter.h"

void TThroughputReporter::ReportRuns(const std::vector<Run>& Runs)
{
  ConsoleReporter::ReportRuns(Runs);
  for (const Run& R : Runs)
    if (auto It = R.counters.find("bytes_per_second"); It != R.counters.end()) {
      FThroughput[R.benchmark_name()] = It->second.value;
      if (R.GetAdjustedCPUTime() > 0)
        FCpuThroughput[R.benchmark_name()] = It->second.value * R.GetAdjustedRealTime() / R.GetAdjustedCPUTime();
    }
}

double TThroughputReporter::Find(const std::map<std::string, double>& Figures, const std::string& Name)
{
  // With --benchmark_repetitions each repetition reports under Name itself,
  // the last one overwriting the others, and then the median under its own
  // name: that is the figure.
  auto It = Figures.find(Name + "_median");
  if (It == Figures.end())
    It = Figures.find(Name);
  return It == Figures.end() ? 0 : It->second;
}

double TThroughputReporter::Throughput(const std::string& Name) const { return Find(FThroughput, Name); }

double TThroughputReporter::CpuThroughput(const std::string& Name) const { return Find(FCpuThroughput, Name); }
