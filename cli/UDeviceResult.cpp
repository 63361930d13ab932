/*
 * Turns a device's main version, its step and its outcome into the fixed words the reports show.
 */
#include "cli/UDeviceResult.h"

std::string TDeviceVersions::MainText() const
{
  if (Old())
    return "Old version";
  return std::to_string(Main[0]) + "." + std::to_string(Main[1]) + "." + std::to_string(Main[2]);
}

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
  }
  // Reached only by a value outside the enumerators; the caller still gets a valid C string.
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
  }
  return "";
}
