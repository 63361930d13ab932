// The report for a terminal: one live line per device at work (step,
// percent, bytes, rate), redrawn in place about ten times a second, a
// lasting line for each device as it ends, and a table of every device at
// the end. Control characters in a host or an error are written out: no
// text from outside can move the cursor or forge a line.
#pragma once

#include "cli/report/UReport.h"
#include "cli/report/UReportText.h"
#include "stream/UStream.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct TTerminalSize {
  int Columns = 80;
  int Rows = 24;
};

class TTerminalReport final : public TReport {
public:
  // Images: each device's read of the image, whose position tells how far
  // its upload has come; empty when nothing is uploaded.
  TTerminalReport(std::ostream& Out, std::vector<std::string> Hosts, std::vector<const TStream*> Images,
                  TTerminalSize Size, TSummaryText Summary = SummaryText);

  void StepBegun(std::size_t Device, TStep Step) override;
  void Retrying(std::size_t Device, const TDeviceResult& Failed, int NextTry, int Tries) override;
  void Finished(std::size_t Device, const TDeviceResult& Result) override;
  void WaveBegun(const TWaveEvent& Wave) override;
  void WaveEnded(const TWaveEvent& Wave) override;
  void Tick() override { Redraw(false); }
  void End(const std::vector<TDeviceResult>& Results) override;

private:
  using TClock = std::chrono::steady_clock;
  struct TLive {
    std::optional<TStep> Step;  // none: waiting for its turn
    TClock::time_point StepStart;
    bool Finished = false;
  };

  void Redraw(bool Final);
  std::string LiveLine(std::size_t Device) const;
  std::string HostColumn(const std::string& Host) const;
  std::string Fit(std::string Line) const;

  std::ostream& FOut;
  std::vector<std::string> FHosts;  // as shown: escaped
  TSummaryText FSummary;
  std::vector<const TStream*> FImages;
  TTerminalSize FSize;
  std::size_t FHostWidth = 0;
  std::vector<TLive> FLive;
  std::vector<std::string> FEnded;  // lasting lines not yet printed
  int FDrawn = 0;                   // live lines on the screen now
};
