/*
 * Prints progress and results as plain text, flushing after each event. Host names and failure
 * texts pass through PrintableText, so a line break inside them shows as \n and cannot start a
 * line of its own. Steps and retries take the host from FHosts by device index, results carry
 * their own.
 */
#include "cli/report/UPlainReport.h"

#include "cli/report/UReportText.h"
#include "cli/device/UTextEscape.h"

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
  case TStep::Verify:
    return "asking for the versions again, until they change";
  }
  return "";
}

}  // namespace

void TPlainReport::StepBegun(std::size_t Device, TStep Step)
{
  FOut << PrintableText(FHosts[Device]) << ": " << StepBegunText(Step) << std::endl;
}

void TPlainReport::Retrying(std::size_t Device, const TDeviceResult& Failed, int NextTry, int Tries)
{
  // Escaped after joining, so that host and failure text are both covered; the line end stays
  // outside, or it would be written out as well.
  FOut << PrintableText(FHosts[Device] + ": " + RetryText(Failed, NextTry, Tries)) << std::endl;
}

void TPlainReport::Finished(std::size_t, const TDeviceResult& Result)
{
  FOut << PrintableText(Result.Host + ": " + ResultText(Result) + TriesText(Result)) << std::endl;
}

void TPlainReport::WaveBegun(const TWaveEvent& Wave) { FOut << WaveBegunText(Wave) << std::endl; }

void TPlainReport::WaveEnded(const TWaveEvent& Wave) { FOut << WaveEndedText(Wave) << std::endl; }

void TPlainReport::End(const std::vector<TDeviceResult>& Results) { FOut << FSummary(Results) << std::endl; }
