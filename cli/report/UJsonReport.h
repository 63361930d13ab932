// The report for scripts (--json): one JSON object per line for each device
// as it ends, and nothing else; its fields are JsonDeviceFields
// (UJsonSchema.h), each always there, null when not known.
#pragma once

#include "cli/report/UReport.h"

#include <ostream>
#include <string>

class TJsonReport final : public TReport {
public:
  explicit TJsonReport(std::ostream& Out) : FOut(Out) {}

  void StepBegun(std::size_t, TStep) override {}
  void Finished(std::size_t Device, const TDeviceResult& Result) override;
  // --waves only: {"wave": 1, "event": "start", "devices": 4}, and at its end
  // {"wave": 1, "event": "end", "devices": 4, "failed": 0, "stops": false}.
  void WaveBegun(const TWaveEvent& Wave) override;
  void WaveEnded(const TWaveEvent& Wave) override;
  void End(const std::vector<TDeviceResult>&) override {}

private:
  std::ostream& FOut;
};

// One device's result as one line of JSON, without the line end. Texts are
// kept as they were given, control characters in JSON's own escapes; a byte
// that is no UTF-8 (in a host name, in a server's words) is written "\xNN".
std::string JsonResultLine(const TDeviceResult& Result);

// The line of an address that scan could not probe, because the system
// refused to send to it: a device's fields, with "step" "probe", "outcome"
// "not_probed" and Error as "error", without the line end.
std::string JsonNotProbedLine(const std::string& Host, const std::string& Error);
