/*
 * Turns device results, waves and scan counts into the English phrases that reports print. The
 * functions keep no state: they build a string from their arguments and leave hosts, line ends and
 * the escaping of control characters to the caller. Both summaries count outcomes first and then
 * join the counts that are not 0, while the texts for one device pick their wording by its
 * outcome.
 */
#include "cli/report/UReportText.h"

#include "cli/report/UJsonSchema.h"

#include <cstdio>

namespace {

// The buffer bounds the result: snprintf cuts a longer number at 63 characters instead of writing
// past the end.
std::string Fixed(double Value, int Decimals)
{
  char Text[64];
  std::snprintf(Text, sizeof Text, "%.*f", Decimals, Value);
  return Text;
}

}  // namespace

// The unit is chosen before rounding, so 1023 gives "1023 bytes", 1024 gives "1.0 KiB", and
// 1048575, one byte short of a MiB, gives "1024.0 KiB".
std::string SizeText(std::int64_t Bytes)
{
  if (Bytes < 1024)
    return std::to_string(Bytes) + " bytes";
  if (Bytes < 1024 * 1024)
    return Fixed(static_cast<double>(Bytes) / 1024.0, 1) + " KiB";
  return Fixed(static_cast<double>(Bytes) / (1024.0 * 1024.0), 1) + " MiB";
}

std::string RateText(std::int64_t Bytes, double Seconds)
{
  // Keeps a time of zero out of the division below, which would print an infinite rate.
  if (Seconds <= 0)
    return "-";
  // 16777216 bytes in 1.30 s are 16 MiB / 1.30, printed as "12.3 MiB/s".
  return Fixed(static_cast<double>(Bytes) / Seconds / (1024.0 * 1024.0), 1) + " MiB/s";
}

std::string VersionsText(const TDeviceVersions& Versions)
{
  return "main firmware " + Versions.MainText() + ", co-processor " + std::to_string(Versions.Cop);
}

std::string ResultText(const TDeviceResult& Result)
{
  switch (Result.Outcome) {
  case TOutcome::Done:
    // A version query's (versions, scan); an upload read the versions first with --skip-current.
    if (Result.Step == TStep::Versions && Result.Versions && !Result.LocalAddress.empty())
      return VersionsText(*Result.Versions) + ", reached from " + Result.LocalAddress;
    if (Result.Step == TStep::Versions && Result.Versions)
      return VersionsText(*Result.Versions);
    // Filled versions alone do not lead away from here: when the last step was not the version
    // query, the upload's figures are shown.
    return "done, " + SizeText(Result.Bytes) + " in " + Fixed(Result.Seconds, 2) + " s (" +
           RateText(Result.Bytes, Result.Seconds) + ")";
  // Either side may be missing, and a dash then stands in its place, so an empty optional is never
  // read.
  case TOutcome::Verified:
    return "verified: " + (Result.Versions ? Result.Versions->ShortText() : std::string("-")) + " \u2192 " +
           (Result.VersionsAfter ? Result.VersionsAfter->ShortText() : std::string("-"));
  case TOutcome::Current:
    return "current: " + (Result.Versions ? Result.Versions->ShortText() : std::string("-")) + ", nothing sent";
  case TOutcome::WouldSend:
    return "would send: reports " + (Result.Versions ? Result.Versions->ShortText() : std::string("-"));
  case TOutcome::NotStarted:
    return "not started: " + Result.Error;
  case TOutcome::Cancelled:
    return std::string("cancelled at ") + StepName(Result.Step);
  case TOutcome::Found: {
    std::string Text = "found, versions unread: " + Result.Error;
    if (!Result.Detail.empty())
      Text += " (" + Result.Detail + ")";
    if (!Result.LocalAddress.empty())
      Text += "; reached from " + Result.LocalAddress;
    return Text;
  }
  // Leaves the switch for the text below, the one outcome that does so. Having no default label
  // lets a compiler warn when a new outcome is not handled here.
  case TOutcome::Failed:
    break;
  }
  std::string Text = std::string("failed at ") + StepName(Result.Step) + ": " + Result.Error;
  if (!Result.Detail.empty())
    Text += " (" + Result.Detail + ")";
  return Text;
}

std::string TriesText(const TDeviceResult& Result)
{
  return Result.Tries > 1 ? ", after " + std::to_string(Result.Tries) + " tries" : std::string();
}

std::string RetryText(const TDeviceResult& Failed, int NextTry, int Tries)
{
  // NextTry is the try to come, so the one that failed is one less: NextTry 2 of 3 reads "try 1 of
  // 3 failed".
  std::string Text = "try " + std::to_string(NextTry - 1) + " of " + std::to_string(Tries) + " failed at " +
                     StepName(Failed.Step) + ": " + Failed.Error;
  if (!Failed.Detail.empty())
    Text += " (" + Failed.Detail + ")";
  return Text + "; trying again";
}

std::string SummaryText(const std::vector<TDeviceResult>& Results)
{
  // Indexed by the numeric value of the outcome, so the array must reach past the largest
  // enumerator. A new outcome needs a place here and in the list below, or it is written out of
  // bounds or left out of the text.
  std::size_t Counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (const TDeviceResult& Result : Results)
    ++Counts[static_cast<int>(Result.Outcome)];
  std::string Text = std::to_string(Results.size()) + (Results.size() == 1 ? " device:" : " devices:");
  const char* Separator = " ";
  // This list, not the enumeration, sets the order of the words. With 18 done and 2 failed, the
  // first count follows a space and the second a comma: "20 devices: 18 done, 2 failed."
  for (const TOutcome Outcome : {TOutcome::Done, TOutcome::Verified, TOutcome::Current, TOutcome::WouldSend,
                                 TOutcome::Found, TOutcome::Failed, TOutcome::NotStarted, TOutcome::Cancelled})
    if (Counts[static_cast<int>(Outcome)] > 0) {
      Text += Separator + std::to_string(Counts[static_cast<int>(Outcome)]) + " " + OutcomeName(Outcome);
      Separator = ", ";
    }
  return Text + ".";
}

namespace {

std::string WaveName(const TWaveEvent& Wave)
{
  return "Wave " + std::to_string(Wave.Wave) + " of " + std::to_string(Wave.Waves);
}

std::string DevicesText(std::size_t Count) { return std::to_string(Count) + (Count == 1 ? " device" : " devices"); }

}  // namespace

std::string WaveBegunText(const TWaveEvent& Wave) { return WaveName(Wave) + ": " + DevicesText(Wave.Devices) + "."; }

std::string WaveEndedText(const TWaveEvent& Wave)
{
  std::string Text = WaveName(Wave) + " ended: " + DevicesText(Wave.Devices) + ", " + std::to_string(Wave.Failed) +
                     " failed";
  // The limit is joined as text, not as a number, and only the wave that stops the run mentions
  // it.
  if (Wave.Stops)
    return Text + ", more than --max-failed " + Wave.Limit + " allows: no further wave starts.";
  return Text + ".";
}

std::string ScanSummaryText(const std::vector<TDeviceResult>& Results)
{
  std::size_t With = 0;
  std::size_t Without = 0;
  std::size_t Cancelled = 0;
  for (const TDeviceResult& Result : Results) {
    // Any outcome but Done and Cancelled counts as a device without versions, so the three counts
    // add up to the number of results.
    if (Result.Outcome == TOutcome::Done)
      ++With;
    else if (Result.Outcome == TOutcome::Cancelled)
      ++Cancelled;
    else
      ++Without;
  }
  std::string Text = std::to_string(Results.size()) + " found:";
  const char* Separator = " ";
  for (const auto& [Count, Words] : {std::pair{With, " with versions"}, std::pair{Without, " without versions"},
                                     std::pair{Cancelled, " cancelled"}})
    if (Count > 0) {
      Text += Separator + std::to_string(Count) + Words;
      Separator = ", ";
    }
  return Text + ".";
}

std::string ScanProgressText(std::size_t Probed, std::size_t Total, std::size_t Found, double SecondsLeft)
{
  // With no decimals the time left is rounded to whole seconds, so under half a second reads
  // "about 0 s left".
  return "probed " + std::to_string(Probed) + " of " + std::to_string(Total) + " addresses, " +
         std::to_string(Found) + " found, about " + Fixed(SecondsLeft, 0) + " s left";
}
