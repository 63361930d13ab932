#include "cli/commands/UInspectCommand.h"

#include "cli/commands/UPackageInspect.h"

#include <ZarnoBuildSettings.h>

int RunInspect(const TFwuOptions& Options, const TConsole& Console)
{
  try {
    return InspectPackage(Options.Package, Console.Out, ZarnoBuildSettings::PackageKey,
                          ZarnoBuildSettings::PackageIV)
               ? 0
               : 2;
  } catch (const std::exception& Error) {
    Console.Err << FwuProgram << ": " << Error.what() << std::endl;
    return 2;
  }
}
