// zarno-fwu without its process: the command line, the commands and their
// reports, on the streams given. The program's entry point adds the
// standard streams and Ctrl+C; the tests call it directly.
#pragma once

#include "cli/commands/UConsole.h"
#include "cli/device/UCancel.h"
#include "net/UDeviceLookup.h"
#include "net/UInterfaceAddress.h"

#include <string>
#include <vector>

// Runs the command line Arguments (without the program's name) and returns
// the exit status: 0 every device done, 1 a device failed, 2 bad usage or a
// refused package, 130 stopped through Cancel. Host names are looked up
// through LookUp. A scan without a range lists this PC's adapters through
// Adapters.
int RunFwu(const std::vector<std::string>& Arguments, const TConsole& Console, TCancel& Cancel,
           const TNameLookUp& LookUp = SystemNameLookUp, const TAdapterList& Adapters = ListNetworkAdapters);
