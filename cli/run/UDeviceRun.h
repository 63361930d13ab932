// Runs one piece of work per device, on up to Jobs threads at once, and
// hands each step and each result to the report as it comes. The calling
// thread ticks the report until every device has its result. The stop is the
// work's own to see: each piece checks it between its steps and registers
// its cut with it.
#pragma once

#include "cli/device/UDeviceResult.h"
#include "cli/report/UReport.h"

#include <functional>
#include <string>
#include <vector>

// What a device's work tells the report as it goes: called as a function, a
// step has begun; Retrying, a try failed and another follows.
struct TDeviceProgress {
  std::function<void(TStep)> StepBegun;
  std::function<void(const TDeviceResult& Failed, int NextTry, int Tries)> Retrying;

  void operator()(TStep Step) const { StepBegun(Step); }
};

// The work for one device: its index and its progress, whose call announces
// each step. It should not raise; what it raises becomes a failure of that
// device.
using TDeviceWork = std::function<TDeviceResult(std::size_t Device, const TDeviceProgress& OnStep)>;

// The results in the order of Hosts; every device gets one, also after the
// stop (cancelled, without its work having begun).
std::vector<TDeviceResult> RunDevices(const std::vector<std::string>& Hosts, int Jobs, TReport& Report,
                                      const TDeviceWork& Work);

// The devices of Set only (indices into Hosts), their results put into
// Results at their indices; the report's End is left to the caller.
void RunDeviceSet(const std::vector<std::size_t>& Set, const std::vector<std::string>& Hosts, int Jobs,
                  TReport& Report, const TDeviceWork& Work, std::vector<TDeviceResult>& Results);

// 0 when every device ended well (done, verified, current, would-send), 130
// when the stop cut one (as a program stopped by Ctrl+C ends), else 1 when
// one failed or was not started.
int RunExitCode(const std::vector<TDeviceResult>& Results);
