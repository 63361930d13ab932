/*
 * Words the failure of a device that met this PC's limit, and the summary line of a run, which
 * adds the number from OpenFileLimitText where there is one.
 */
#include "cli/device/USystemLimit.h"

std::string SystemLimitText()
{
  return "This PC gave the program no more files or sockets; the device is not at fault: lower --jobs or raise "
         "the limit, then send again.";
}

void MarkSystemLimit(TDeviceResult& Result, const std::string& Detail)
{
  Result.Outcome = TOutcome::Failed;
  // ReadAndUpload returns on this flag after the version query, before any upload starts.
  Result.SystemLimit = true;
  Result.Error = SystemLimitText();
  Result.Detail = Detail;
}

std::string SystemLimitSummary(std::size_t Devices)
{
  const std::string Limit = OpenFileLimitText();
  return std::to_string(Devices) + (Devices == 1 ? " device" : " devices") +
         " met the system's limit of open files and sockets" + (Limit.empty() ? "" : " (" + Limit + ")") +
         ": lower --jobs or raise the limit";
}
