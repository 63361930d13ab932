// The report for an output that is no terminal (a log file, a pipe): one
// plain line per event, each beginning with its host, and a last line that
// counts the outcomes. Control characters in a host or an error are written
// out, so that no text from outside can forge a line.
#pragma once

#include "cli/report/UReport.h"
#include "cli/report/UReportText.h"

#include <ostream>
#include <string>
#include <vector>

class TPlainReport final : public TReport {
public:
  TPlainReport(std::ostream& Out, std::vector<std::string> Hosts, TSummaryText Summary = SummaryText)
      : FOut(Out), FHosts(std::move(Hosts)), FSummary(Summary)
  {
  }

  void StepBegun(std::size_t Device, TStep Step) override;
  void Retrying(std::size_t Device, const TDeviceResult& Failed, int NextTry, int Tries) override;
  void Finished(std::size_t Device, const TDeviceResult& Result) override;
  void WaveBegun(const TWaveEvent& Wave) override;
  void WaveEnded(const TWaveEvent& Wave) override;
  void End(const std::vector<TDeviceResult>& Results) override;

private:
  std::ostream& FOut;
  std::vector<std::string> FHosts;
  TSummaryText FSummary;
};
