/*
 * Sets the stop flag, runs the registered cuts and wakes the waiting threads, with one mutex
 * guarding both the registry and the waits.
 */
#include "cli/device/UCancel.h"

void TCancel::Request()
{
  FRequested.store(true);
  // Locking after the flag is set means a waiter either sees the flag or is already waiting when
  // notified. A cut must not create or destroy a TScope: this mutex is not recursive.
  std::lock_guard Lock(FMutex);
  for (const auto& [Id, Cut] : FCuts)
    Cut();
  FStopped.notify_all();
}

bool TCancel::Wait(std::chrono::steady_clock::duration Pause) const
{
  std::unique_lock Lock(FMutex);
  return FStopped.wait_for(Lock, Pause, [this] { return Requested(); });
}

TCancel::TScope::TScope(TCancel& Cancel, std::function<void()> Cut) : FCancel(Cancel)
{
  std::lock_guard Lock(FCancel.FMutex);
  FId = FCancel.FNextId++;
  FCancel.FCuts.emplace(FId, std::move(Cut));
}

TCancel::TScope::~TScope()
{
  std::lock_guard Lock(FCancel.FMutex);
  FCancel.FCuts.erase(FId);
}
