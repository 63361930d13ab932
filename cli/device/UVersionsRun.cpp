/*
 * Reads a device's versions over the network and reports the outcome as a TDeviceResult.
 * QueryVersions ties Cancel to the waits of a new query, lets RunExchanges repeat the exchange
 * until there is an answer, and sorts what is raised into a stop, a limit of this PC or a failed
 * query. The elapsed time is filled in after each of these.
 */
#include "cli/device/UVersionsRun.h"

#include "cli/device/UFailureText.h"
#include "cli/device/USystemLimit.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

// The lambda holds a reference, so Cancel must outlive the query's runs.
void UseCommandLineWaits(TVersionQuery& Query, const TCancel& Cancel)
{
  // Rests as long as the query allows; Ctrl+C ends the rest at once.
  Query.SetMessagePump([&Cancel](std::chrono::microseconds MaxRest) { Cancel.Pause(MaxRest); });
}

void RunExchanges(TVersionQuery& Query, const std::string& Host, std::uint16_t Port)
{
  // The first exchange is made even if Query already holds an answer; when the third is answered,
  // the fourth is not made.
  for (int Exchange = 0; Exchange < VersionExchanges && (Exchange == 0 || !Query.Versions().Answered()); ++Exchange)
    Query.Run(Host, Port);
}

TDeviceResult QueryVersions(const TNamedDevice& Device, std::uint16_t Port, const TCancel& Cancel,
                            const std::function<void(TStep)>& OnStep)
{
  const auto Start = std::chrono::steady_clock::now();
  const std::string& Host = Device.Host;
  TDeviceResult Result;
  Result.Host = Host;
  Result.Step = TStep::Versions;
  try {
    Cancel.Check();
    OnStep(TStep::Versions);
    // A failed look-up is raised as a system_error so that it is sorted by the same catch as a
    // socket failure.
    if (!Device.Address)
      throw std::system_error(Device.LookUpError);
    TVersionQuery Query;
    UseCommandLineWaits(Query, Cancel);
    RunExchanges(Query, AddressText(*Device.Address), Port);
    if (!Query.Versions().Answered()) {
      Result.Error = NoVersionsText(Host, Port);
    } else {
      Result.Outcome = TOutcome::Done;
      Result.Versions = Query.Versions();
    }
  } catch (const ECancelled&) {
    MarkCancelled(Result);
  } catch (const std::system_error& Error) {
    if (IsSocketLimit(Error.code())) {
      MarkSystemLimit(Result, Error.what());
    } else {
      Result.Error = QueryFailureText(Host, Port);
      Result.Detail = Error.what();
    }
  } catch (const std::exception& Error) {
    // The address cannot be looked up, or the socket failed (an ICMP refusal
    // from a host without a version responder shows as a refused connection).
    Result.Error = QueryFailureText(Host, Port);
    Result.Detail = Error.what();
  }
  Result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  return Result;
}
