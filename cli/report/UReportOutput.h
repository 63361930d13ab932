// Where a report goes, watched: a write that fails (a closed pipe, a full
// disk, a closed standard output) is said once, in one line on the error
// stream, and the report is lost from then on. The run goes on: a device is
// never cut over its report, and the program ends with exit status 1.
#pragma once

#include "cli/report/UReport.h"

#include <memory>
#include <ostream>
#include <string>

class TReportOutput {
public:
  TReportOutput(std::ostream& Out, std::ostream& Err, std::string Program)
      : FOut(Out), FErr(Err), FProgram(std::move(Program))
  {
  }

  std::ostream& Out() const { return FOut; }
  // Call before writing: the reason of a failure is the system's error of
  // the write that failed.
  static void BeforeWrite();
  // Call after writing: says the loss on the error stream, once.
  void Check();
  bool Lost() const { return FLost; }
  // Status, but 1 for a run that would end with 0 and lost its report.
  int ExitStatus(int Status);

private:
  std::ostream& FOut;
  std::ostream& FErr;
  std::string FProgram;
  bool FLost = false;
};

// A report whose every event is followed by a look at its output.
class TWatchedReport final : public TReport {
public:
  TWatchedReport(std::unique_ptr<TReport> Report, TReportOutput& Output)
      : FReport(std::move(Report)), FOutput(Output)
  {
  }

  void StepBegun(std::size_t Device, TStep Step) override;
  void Retrying(std::size_t Device, const TDeviceResult& Failed, int NextTry, int Tries) override;
  void Finished(std::size_t Device, const TDeviceResult& Result) override;
  void Tick() override;
  void End(const std::vector<TDeviceResult>& Results) override;

private:
  std::unique_ptr<TReport> FReport;
  TReportOutput& FOutput;
};
