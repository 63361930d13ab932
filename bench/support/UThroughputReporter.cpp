#include "bench/support/UThroughputReporter.h"

void TThroughputReporter::ReportRuns(const std::vector<Run>& Runs)
{
  ConsoleReporter::ReportRuns(Runs);
  for (const Run& R : Runs)
    if (auto It = R.counters.find("bytes_per_second"); It != R.counters.end())
      FThroughput[R.benchmark_name()] = It->second.value;
}

double TThroughputReporter::Throughput(const std::string& Name) const
{
  const auto It = FThroughput.find(Name);
  return It == FThroughput.end() ? 0 : It->second;
}
