/*
 * Writes a line when a step begins, one when a device has finished and a summary at the end, each
 * flushed at once.
 */
#include "cli/UPlainReport.h"

#include "cli/UReportText.h"

namespace {

const char* StepBegunText(TStep Step)
{
  switch (Step) {
  case TStep::Versions:
    return "asking for the versions";
  case TStep::Connect:
    return "connecting";
  case TStep::Upload:
    return "uploading";
  case TStep::Confirm:
    return "waiting for the device to confirm";
  }
  return "";
}

}  // namespace

void TPlainReport::StepBegun(std::size_t Device, TStep Step)
{
  // Device indexes FHosts, so the hosts must be in the order of the run's devices.
  FOut << FHosts[Device] << ": " << StepBegunText(Step) << std::endl;
}

void TPlainReport::Finished(std::size_t, const TDeviceResult& Result)
{
  FOut << Result.Host << ": " << ResultText(Result) << std::endl;
}

void TPlainReport::End(const std::vector<TDeviceResult>& Results) { FOut << SummaryText(Results) << std::endl; }
