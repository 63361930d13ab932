/*
 * Shares a set of devices among worker threads, which draw positions from one atomic counter until
 * none is left, so a slow device holds up only its own thread. One mutex covers the report, the
 * results and the finished count; the calling thread ticks the report under it and joins the
 * workers once every device is counted. RunDevices runs all hosts this way and then ends the
 * report, while RunExitCode turns the outcomes into an exit code.
 */
#include "cli/run/UDeviceRun.h"

#include "cli/device/UExitStatus.h"
#include "cli/device/USystemLimit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

constexpr std::chrono::milliseconds TickInterval{100};

}  // namespace

void RunDeviceSet(const std::vector<std::size_t>& Set, const std::vector<std::string>& Hosts, int Jobs,
                  TReport& Report, const TDeviceWork& Work, std::vector<TDeviceResult>& Results)
{
  const std::size_t Count = Set.size();
  std::mutex Lock;  // the report, Results and Finished
  std::condition_variable Changed;
  std::size_t Finished = 0;
  std::atomic<std::size_t> Next{0};

  const auto Worker = [&] {
    // Next++ gives each position to one thread only: with Count 3 the threads draw 0, 1 and 2, and
    // whoever draws 3 or more leaves.
    for (std::size_t Index; (Index = Next++) < Count;) {
      const std::size_t Device = Set[Index];
      TDeviceResult Result;
      // An exception that left the thread's function would terminate the whole program.
      try {
        const TDeviceProgress Progress{
            [&](TStep Step) {
              std::lock_guard Guard(Lock);
              Report.StepBegun(Device, Step);
            },
            [&](const TDeviceResult& Failed, int NextTry, int Tries) {
              std::lock_guard Guard(Lock);
              Report.Retrying(Device, Failed, NextTry, Tries);
            }};
        Result = Work(Device, Progress);
      } catch (const std::system_error& Error) {
        // Work that could not even begin: the system gave it no context or socket.
        Result.Host = Hosts[Device];
        if (IsSocketLimit(Error.code()))
          MarkSystemLimit(Result, Error.what());
        else
          Result.Error = Error.what();
      } catch (const std::exception& Error) {
        Result.Host = Hosts[Device];
        Result.Error = Error.what();
      }
      std::lock_guard Guard(Lock);
      Results[Device] = std::move(Result);
      Report.Finished(Device, Results[Device]);
      // Counted after the result is stored and reported, under the same lock, so the last count
      // means that Results is complete.
      ++Finished;
      Changed.notify_all();
    }
  };

  std::vector<std::thread> Threads;
  // At least one thread for a Jobs of 0 or less, and no more than there are devices: Jobs 8 with 3
  // devices starts 3.
  const std::size_t ThreadCount = std::min<std::size_t>(Count, static_cast<std::size_t>(std::max(Jobs, 1)));
  Threads.reserve(ThreadCount);
  for (std::size_t I = 0; I < ThreadCount; ++I) {
    try {
      Threads.emplace_back(Worker);
    } catch (const std::system_error&) {
      // The system has no more threads: those running share every device
      // among them.
      if (Threads.empty())
        throw;
      break;
    }
  }
  {
    std::unique_lock Guard(Lock);
    while (Finished < Count) {
      // The wait releases the lock, so workers can report meanwhile; an early wake costs only an
      // extra tick.
      Changed.wait_for(Guard, TickInterval);
      Report.Tick();
    }
  }
  for (std::thread& Thread : Threads)
    Thread.join();
}

std::vector<TDeviceResult> RunDevices(const std::vector<std::string>& Hosts, int Jobs, TReport& Report,
                                      const TDeviceWork& Work)
{
  std::vector<TDeviceResult> Results(Hosts.size());
  std::vector<std::size_t> All(Hosts.size());
  for (std::size_t Device = 0; Device < All.size(); ++Device)
    All[Device] = Device;
  RunDeviceSet(All, Hosts, Jobs, Report, Work, Results);
  Report.End(Results);
  return Results;
}

int RunExitCode(const std::vector<TDeviceResult>& Results)
{
  const auto Any = [&](TOutcome Outcome) {
    return std::any_of(Results.begin(), Results.end(), [&](const TDeviceResult& R) { return R.Outcome == Outcome; });
  };
  // A stopped run says so first, whatever failed before the stop.
  if (Any(TOutcome::Cancelled))
    return FwuExit::Stopped;
  return Any(TOutcome::Failed) || Any(TOutcome::NotStarted) ? FwuExit::Failed : FwuExit::Done;
}
