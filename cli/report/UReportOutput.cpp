/*
 * Watches the stream that a report writes to: a forwarded event clears errno, lets the wrapped
 * report write, then looks at the stream's state. The first failure is told on the error stream
 * and kept in FLost, which later turns a good exit status into a failed one.
 */
#include "cli/report/UReportOutput.h"

#include "cli/device/UExitStatus.h"

#include <cerrno>
#include <system_error>

void TReportOutput::BeforeWrite() { errno = 0; }

void TReportOutput::Check()
{
  // A failed stream stays failed, so without FLost the same message would come again after every
  // later event.
  if (FLost || FOut.good())
    return;
  const int Error = errno;
  FLost = true;
  FErr << FProgram << ": cannot write the report: "
       << (Error != 0 ? std::generic_category().message(Error) : std::string("the output refused it"))
       << "; the devices run on to their end, and the exit status is 1" << std::endl;
}

int TReportOutput::ExitStatus(int Status)
{
  Check();
  // Only Done is replaced: a status that already tells of something else outlives the lost report.
  return FLost && Status == FwuExit::Done ? FwuExit::Failed : Status;
}

void TWatchedReport::StepBegun(std::size_t Device, TStep Step)
{
  TReportOutput::BeforeWrite();
  FReport->StepBegun(Device, Step);
  FOutput.Check();
}

void TWatchedReport::Retrying(std::size_t Device, const TDeviceResult& Failed, int NextTry, int Tries)
{
  TReportOutput::BeforeWrite();
  FReport->Retrying(Device, Failed, NextTry, Tries);
  FOutput.Check();
}

void TWatchedReport::Finished(std::size_t Device, const TDeviceResult& Result)
{
  TReportOutput::BeforeWrite();
  FReport->Finished(Device, Result);
  FOutput.Check();
}

void TWatchedReport::Tick()
{
  TReportOutput::BeforeWrite();
  FReport->Tick();
  FOutput.Check();
}

void TWatchedReport::End(const std::vector<TDeviceResult>& Results)
{
  TReportOutput::BeforeWrite();
  FReport->End(Results);
  FOutput.Check();
}
