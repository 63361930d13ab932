#include "cli/device/UDeviceResult.h"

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
  }
  return "";
}
