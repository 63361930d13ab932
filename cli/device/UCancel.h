// The stop that Ctrl+C asks for: a flag every device's work looks at, and
// the way to cut what a device is waiting for right now. Each piece of work
// that can block registers how to cut it for as long as it runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// What a device's work raises when it sees the stop between its steps.
struct ECancelled {};

class TCancel {
public:
  TCancel() = default;
  TCancel(const TCancel&) = delete;
  TCancel& operator=(const TCancel&) = delete;

  // From any thread but a signal handler: sets the flag and cuts every
  // registered piece of work once. A cut must stay in force until its work
  // ends, also when it comes before the work's first blocking step: it is
  // not made again. Work registered after the flag was set sees the flag at
  // its next Check.
  void Request();
  bool Requested() const { return FRequested.load(); }
  // Raises ECancelled when the stop was asked for.
  void Check() const
  {
    if (Requested())
      throw ECancelled{};
  }

  // Waits Pause, or less when the stop is asked for, woken by it: true when
  // it was. Raises nothing.
  bool Wait(std::chrono::steady_clock::duration Pause) const;
  // Waits Pause; raises ECancelled when the stop comes first.
  void Pause(std::chrono::steady_clock::duration Pause) const
  {
    if (Wait(Pause))
      throw ECancelled{};
  }

  // Registers Cut for as long as it lives; Cut runs with the registry locked,
  // so the scope's owner cannot go away while its cut runs.
  class TScope {
  public:
    TScope(TCancel& Cancel, std::function<void()> Cut);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

  private:
    TCancel& FCancel;
    std::uint64_t FId;
  };

private:
  std::atomic<bool> FRequested{false};
  mutable std::mutex FMutex;
  mutable std::condition_variable FStopped;
  std::map<std::uint64_t, std::function<void()>> FCuts;
  std::uint64_t FNextId = 0;
};
