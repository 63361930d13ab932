// zarno-fwu scan: the devices that answer the version query on ranges of
// addresses, or on the networks of this PC's adapters, each with its
// versions and the address of this PC that reached it.
#pragma once

#include "cli/device/UCancel.h"
#include "cli/commands/UFwuCommandLine.h"
#include "cli/commands/UConsole.h"
#include "cli/report/UReportOutput.h"
#include "net/UAddressRange.h"
#include "net/UInterfaceAddress.h"

// The networks this PC's adapters reach, as this PC: "this PC: 192.168.1.5 on
// eth0, scanning 192.168.1.0/24", one line for each adapter that is up, not
// loopback, and has an IPv4 address; the device network's netmask is
// 255.255.255.0, so each scans the /24 around its address.
struct TAdapterNetworks {
  std::vector<std::string> Lines;
  std::vector<TAddressRange> Ranges;
};
TAdapterNetworks AdapterNetworks(const std::vector<TNetworkAdapter>& Adapters);

// Returns the exit status: 0 a device was found, 1 none, 3 the system refused
// to send to every address (each said on a line of its own), 130 stopped through
// Cancel. Raises EUsage for a range that is refused, ECancelled when the stop
// came while the handshakes were out. Adapters lists this PC's adapters, read
// only when no range is named.
int RunScan(const TFwuOptions& Options, const TConsole& Console, TReportOutput& Output, TCancel& Cancel,
            const TAdapterList& Adapters);
