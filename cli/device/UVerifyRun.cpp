/*
 * Decides whether an upload took effect by reading the device's versions until they settle the
 * question or the time is up. VerifyUpload paces the queries, ReadVersions makes each one, and
 * ReportsExpected judges the answer when versions are expected; otherwise a difference from
 * Result.Versions is what counts. That field must therefore be filled before the upload unless
 * something is expected. A silent device counts as not yet back, while a stop or a socket limit of
 * this PC ends the wait.
 */
#include "cli/device/UVerifyRun.h"

#include "cli/device/UFailureText.h"
#include "cli/device/USystemLimit.h"
#include "cli/device/UVersionsRun.h"
#include "version/UVersionQuery.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

std::string MainText(const std::array<int, 3>& Main) { return TDeviceVersions{Main, 0}.MainText(); }

// Waits until Until; Ctrl+C ends the wait at once.
void PauseUntil(TClock::time_point Until, const TCancel& Cancel)
{
  Cancel.Pause(Until - TClock::now());
}

// One version read, its exchange repeated as every read of the command line
// repeats it; nothing when the device does not answer.
std::optional<TDeviceVersions> ReadVersions(const std::string& Address, std::uint16_t Port, const TCancel& Cancel)
{
  TVersionQuery Query;
  UseCommandLineWaits(Query, Cancel);
  try {
    RunExchanges(Query, Address, Port);
  } catch (const std::system_error& Error) {
    // A device that restarts may refuse the datagram for a while (ICMP port
    // unreachable): as good as no answer. The limits of this PC are not.
    if (IsSocketLimit(Error.code()))
      throw;
    return std::nullopt;
  }
  if (!Query.Versions().Answered())
    return std::nullopt;
  return Query.Versions();
}

}  // namespace

// An expectation left unset matches whatever is reported: with only co-processor 13 expected, main
// 2.2.0 and 2.3.0 both pass. With neither set the answer is false, not a match for everything.
bool ReportsExpected(const TDeviceVersions& Versions, const TVerifySettings& Settings)
{
  return Settings.Expects() && (!Settings.ExpectMain || Versions.Main == *Settings.ExpectMain) &&
         (!Settings.ExpectCop || Versions.Cop == *Settings.ExpectCop);
}

std::string ExpectedText(const TVerifySettings& Settings)
{
  if (Settings.ExpectMain && Settings.ExpectCop)
    return MainText(*Settings.ExpectMain) + " / " + std::to_string(*Settings.ExpectCop);
  if (Settings.ExpectMain)
    return "main firmware " + MainText(*Settings.ExpectMain);
  if (Settings.ExpectCop)
    return "co-processor " + std::to_string(*Settings.ExpectCop);
  return "";
}

void VerifyUpload(const TNamedDevice& Device, const TVerifySettings& Settings, const TCancel& Cancel,
                  TDeviceResult& Result)
{
  const auto Start = TClock::now();
  const auto Deadline = Start + Settings.Timeout;
  Result.Step = TStep::Verify;
  const auto Fail = [&](std::string Error) {
    Result.Outcome = TOutcome::Failed;
    Result.Error = std::move(Error);
  };
  try {
    if (!Result.Versions && !Settings.Expects()) {
      Fail("no versions before the upload to compare with");
      return;
    }
    const std::string Address = Device.Address ? AddressText(*Device.Address) : std::string();
    auto Pause = Settings.FirstPause;
    bool Answered = false;  // the latest query
    for (;;) {
      // With the default settings, and if queries took no time, they would start at 1, 3, 7, 15,
      // 23 seconds and so on to 119, then at 120: the last pause is cut to the deadline, so that
      // one query is still made there.
      PauseUntil(std::min(TClock::now() + Pause, Deadline), Cancel);
      Pause = std::min(Pause * 2, Settings.LongestPause);
      const std::optional<TDeviceVersions> Now = ReadVersions(Address, Settings.Port, Cancel);
      Answered = Now.has_value();
      if (Now) {
        // Kept when later queries go unanswered, so the result holds the last versions seen;
        // Answered speaks of the latest query alone.
        Result.VersionsAfter = Now;
        if (Settings.Expects() ? ReportsExpected(*Now, Settings) : *Now != *Result.Versions) {
          Result.Outcome = TOutcome::Verified;
          return;
        }
        // Changed, but not to what was expected: it will not change again.
        if (Result.Versions && *Now != *Result.Versions) {
          // Reached only with expectations set, as without them a change has already returned
          // Verified.
          Fail("reports " + Now->ShortText() + " after the upload, not the expected " + ExpectedText(Settings));
          return;
        }
      }
      // Checked after the query, so at least one is made even with a Timeout of zero, unless a
      // stop or an error comes first.
      if (TClock::now() >= Deadline)
        break;
    }
    const std::string After = " after " + DurationText(Settings.Timeout);
    if (!Answered)
      Fail("no longer answers the version query" + After +
           ": the device may still be restarting, or did not come back (raise --verify-timeout for a slow one)");
    else if (!Result.Versions || *Result.VersionsAfter != *Result.Versions)
      Fail("reports " + Result.VersionsAfter->ShortText() + After + ", not the expected " + ExpectedText(Settings));
    else
      Fail("still reports " + Result.VersionsAfter->ShortText() + After +
           (Settings.Expects() ? ", not the expected " + ExpectedText(Settings) : std::string()) +
           ": the device has not taken the image, or takes longer (see --verify-timeout)");
  } catch (const ECancelled&) {
    MarkCancelled(Result);
  } catch (const std::system_error& Error) {
    // ReadVersions passes on a system error only when it is a socket limit; it has turned the
    // others into no answer.
    MarkSystemLimit(Result, Error.what());
  } catch (const std::exception& Error) {
    Fail("the versions could not be read after the upload");
    Result.Detail = Error.what();
  }
}
