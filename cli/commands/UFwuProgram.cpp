/*
 * Runs one command line from its arguments to its exit status. The options are parsed first, and a
 * status from the parser ends the run there; otherwise the named command runs and its status
 * passes through Output.ExitStatus. Exceptions derived from std::exception do not leave RunFwu: a
 * cancel, a usage error and other failures each become a status of their own.
 */
#include "cli/commands/UFwuProgram.h"

#include "cli/device/UExitStatus.h"
#include "cli/commands/UFwuCommandLine.h"
#include "cli/commands/UInspectCommand.h"
#include "cli/commands/UScanCommand.h"
#include "cli/commands/USendCommand.h"
#include "cli/commands/UVersionsCommand.h"
#include "cli/report/UReportOutput.h"
#include "program/UToolCommandLine.h"
#include "program/UUsageError.h"

int RunFwu(const std::vector<std::string>& Arguments, const TConsole& Console, TCancel& Cancel,
           const TNameLookUp& LookUp, const TAdapterList& Adapters)
{
  TFwuOptions Options;
  TReportOutput Output(Console.Out, Console.Err, FwuProgram);
  try {
    if (const std::optional<int> Status = ParseFwuCommandLine(Arguments, Options, Console.Out, Console.Err))
      return *Status;
    switch (Options.Command) {
    case TFwuCommand::Inspect:
      // RunInspect is not handed Output and writes to Console.Out itself, so this call is made
      // here.
      TReportOutput::BeforeWrite();
      return Output.ExitStatus(RunInspect(Options, Console));
    case TFwuCommand::Versions:
      return Output.ExitStatus(RunVersions(Options, Console, Output, Cancel, LookUp));
    case TFwuCommand::Send:
      return Output.ExitStatus(RunSend(Options, Console, Output, Cancel, LookUp));
    case TFwuCommand::Scan:
      return Output.ExitStatus(RunScan(Options, Console, Output, Cancel, Adapters));
    }
  } catch (const ECancelled&) {
    return FwuExit::Stopped;
  } catch (const EUsage& Error) {
    return ReportUsageError(FwuProgram, Error.what(), Console.Err);
  } catch (const std::exception& Error) {
    // The system failed the program itself (no memory, no thread): said in
    // one line, as a failure.
    Console.Err << FwuProgram << ": " << Error.what() << std::endl;
    return FwuExit::Failed;
  }
  // Reached only if Command holds none of the four values above.
  return FwuExit::Refused;
}
