/*
 * Inspects the named package on the console's output and turns the outcome into Done or Refused.
 */
#include "cli/commands/UInspectCommand.h"

#include "cli/device/UExitStatus.h"
#include "cli/commands/UPackageInspect.h"

#include <ZarnoBuildSettings.h>

int RunInspect(const TFwuOptions& Options, const TConsole& Console)
{
  try {
    return InspectPackage(Options.Package, Console.Out, ZarnoBuildSettings::PackageKey,
                          ZarnoBuildSettings::PackageIV)
               ? FwuExit::Done
               : FwuExit::Refused;
  } catch (const std::exception& Error) {
    // Caught here because RunFwu would turn the exception into Failed.
    Console.Err << FwuProgram << ": " << Error.what() << std::endl;
    return FwuExit::Refused;
  }
}
