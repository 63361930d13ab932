#include "cli/device/UDeviceResult.h"

std::string TDeviceVersions::MainText() const
{
  if (Old())
    return "Old version";
  return std::to_string(Main[0]) + "." + std::to_string(Main[1]) + "." + std::to_string(Main[2]);
}

std::string TDeviceVersions::ShortText() const { return MainText() + " / " + std::to_string(Cop); }

const char* StepName(TStep Step)
{
  switch (Step) {
  case TStep::Versions:
    return "versions";
  case TStep::Connect:
    return "connect";
  case TStep::Upload:
    return "upload";
  case TStep::Confirm:
    return "confirm";
  case TStep::Verify:
    return "verify";
  }
  return "";
}

const char* OutcomeName(TOutcome Outcome)
{
  switch (Outcome) {
  case TOutcome::Done:
    return "done";
  case TOutcome::Failed:
    return "failed";
  case TOutcome::Cancelled:
    return "cancelled";
  case TOutcome::Verified:
    return "verified";
  case TOutcome::Found:
    return "found";
  }
  return "";
}
