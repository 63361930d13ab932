/*
 * Turns the named ranges, or the adapters' networks when none is named, into one list of
 * addresses, probes them over a single UDP socket, then queries the versions of those that
 * answered. Callbacks handed to the probe check for a stop, draw the progress line and report
 * refused addresses, sharing the refusal count and the progress state with the code after it.
 * Writes to the output stand between BeforeWrite and Check, an order that new writes have to keep.
 */
#include "cli/commands/UScanCommand.h"

#include "cli/commands/UCommandRun.h"
#include "cli/run/UDeviceRun.h"
#include "cli/device/UExitStatus.h"
#include "cli/device/UTextEscape.h"
#include "cli/device/UVersionsRun.h"
#include "cli/report/UJsonReport.h"
#include "cli/report/UReportText.h"
#include "net/UAddressRange.h"
#include "program/UUsageError.h"
#include "version/UVersionScan.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// A scan expected to take longer shows its progress on a terminal.
constexpr double ProgressAfterSeconds = 3;


// A text that does not parse ends the command as a usage error, before anything is sent.
std::vector<TAddressRange> NamedRanges(const std::vector<std::string>& Texts)
{
  std::vector<TAddressRange> Ranges;
  for (const std::string& Text : Texts) {
    try {
      Ranges.push_back(ParseAddressRange(Text));
    } catch (const EAddressRangeError& Error) {
      throw EUsage(std::string("RANGE: ") + PrintableText(Error.what()));
    }
  }
  return Ranges;
}

// The line of an address the system refused to send to, in the run's form:
// its own line, or its JSON line beside the devices' under --json.
std::string RefusedLine(std::uint32_t Address, const std::error_code& Reason, bool Json)
{
  const std::string Host = AddressText(NumberOctets(Address));
  const std::string Error = "the system refuses to send there: " + Reason.message();
  return Json ? JsonNotProbedLine(Host, Error) : Host + ": not probed, " + Error;
}

}  // namespace

// Lines and Ranges grow together, so the same index in both belongs to the same adapter. An
// adapter whose address is all zeros has no IPv4 address and is passed over.
TAdapterNetworks AdapterNetworks(const std::vector<TNetworkAdapter>& Adapters)
{
  TAdapterNetworks Networks;
  for (const TNetworkAdapter& Adapter : Adapters) {
    if (!Adapter.Up || Adapter.Loopback || Adapter.Address == TIPv4Octets{})
      continue;
    TAddressRange Range = NetworkRange(Adapter.Address, 24);
    Networks.Lines.push_back("this PC: " + AddressText(Adapter.Address) + " on " + PrintableText(Adapter.Name) +
                             ", scanning " + Range.Text);
    // Moved only after the line above has read its Text.
    Networks.Ranges.push_back(std::move(Range));
  }
  return Networks;
}

int RunScan(const TFwuOptions& Options, const TConsole& Console, TReportOutput& Output, TCancel& Cancel,
            const TAdapterList& Adapters)
{
  // What is no device's line goes to the error stream under --json, so that
  // the output stays JSON lines.
  std::ostream& Notes = Options.Json ? Console.Err : Console.Out;
  std::vector<TAddressRange> Ranges = NamedRanges(Options.Ranges);
  if (Options.Ranges.empty()) {
    const TAdapterNetworks Networks = AdapterNetworks(Adapters());
    TReportOutput::BeforeWrite();
    for (const std::string& Line : Networks.Lines)
      Notes << Line << std::endl;
    Output.Check();
    if (Networks.Ranges.empty()) {
      Console.Err << FwuProgram << ": this PC has no IPv4 adapter that is up; name the range to scan" << std::endl;
      return FwuExit::Failed;
    }
    Ranges = Networks.Ranges;
  }
  std::vector<std::uint32_t> Addresses;
  try {
    // Ranges that parsed one by one can still be refused here as a list, which is a usage error
    // too.
    Addresses = RangeAddresses(Ranges);
  } catch (const EAddressRangeError& Error) {
    throw EUsage(std::string("RANGE: ") + Error.what());
  }
  TScanSettings Settings;
  Settings.Port = Options.UdpPort;
  Settings.Rate = Options.ScanRate;
  // The line tells the rate the scan was handed, not the one asked.
  TReportOutput::BeforeWrite();
  if (!Options.Json)
    Notes << "Scanning " << Addresses.size() << (Addresses.size() == 1 ? " address" : " addresses") << " at "
          << Settings.Rate << " datagrams a second." << std::endl;
  Output.Check();
  // Check raises ECancelled, which leaves RunScan through the probe and closes the socket on its
  // way.
  Settings.CheckStop = [&Cancel] { Cancel.Check(); };
  // On a terminal, a scan of more than a few seconds shows how far it is, on
  // one line that is rewritten at most four times a second and cleared at
  // its end.
  const bool ShowProgress =
      Console.Terminal && !Options.Json &&
      static_cast<double>(Addresses.size()) * Settings.Rounds / Settings.Rate > ProgressAfterSeconds;
  bool ProgressShown = false;
  // Starting from now keeps the first progress line back for at least 250 ms.
  auto LastProgress = std::chrono::steady_clock::now();
  // Writes nothing unless a progress line is on screen, so no escape codes reach a pipe or the
  // JSON lines.
  const auto ClearProgress = [&] {
    if (ProgressShown)
      Console.Out << "\r\x1b[K" << std::flush;
    ProgressShown = false;
  };
  // For example, 300 addresses in 2 rounds at 100 datagrams a second take 6 seconds, which is over
  // the 3 second limit.
  if (ShowProgress)
    Settings.OnProgress = [&](std::size_t Probed, std::size_t Found, std::size_t Left) {
      const auto Now = std::chrono::steady_clock::now();
      if (Now - LastProgress < std::chrono::milliseconds(250))
        return;
      LastProgress = Now;
      TReportOutput::BeforeWrite();
      // The carriage return goes back to the start of the line, and the erase code after the text
      // removes the tail of a longer one before it. The time left is datagrams over rate: 500 left
      // at 100 a second are 5 seconds.
      Console.Out << "\r" << ScanProgressText(Probed, Addresses.size(), Found,
                                               static_cast<double>(Left) / Settings.Rate)
                  << "\x1b[K" << std::flush;
      Output.Check();
      ProgressShown = true;
    };
  std::size_t Refused = 0;
  // The count is compared with the number of addresses below, so it has to rise once for each
  // refused address. The progress line is cleared first, or its tail would stay behind the shorter
  // refusal text.
  Settings.OnRefused = [&](std::uint32_t Address, const std::error_code& Reason) {
    ++Refused;
    TReportOutput::BeforeWrite();
    ClearProgress();
    Console.Out << RefusedLine(Address, Reason, Options.Json) << std::endl;
    Output.Check();
  };
  std::vector<std::uint32_t> Answered;
  {
    // The inner scope closes the scan's socket before the version queries start.
    TUdpScanSocket Socket;
    Answered = ProbeAddresses(Addresses, Socket, Settings);
  }
  TReportOutput::BeforeWrite();
  ClearProgress();
  Output.Check();
  // Tested before the empty answer list, because a scan refused everywhere has no answers either
  // but ends with another status.
  if (Refused == Addresses.size()) {
    TReportOutput::BeforeWrite();
    Console.Err << "zarno-fwu: the system refused to send to " << (Refused == 1 ? "the address" : "every address")
                << " of the scan: nothing was probed" << std::endl;
    Output.Check();
    return FwuExit::NothingSent;
  }
  if (Answered.empty()) {
    TReportOutput::BeforeWrite();
    // Refused addresses were not asked, so they are taken off: 254 addresses with 4 refused give
    // "250 addresses (4 not probed)".
    const std::size_t Probed = Addresses.size() - Refused;
    Notes << "No device answered on " << Probed << (Probed == 1 ? " address" : " addresses");
    if (Refused > 0)
      Notes << " (" << Refused << " not probed)";
    Notes << "." << std::endl;
    Output.Check();
    return FwuExit::Failed;
  }

  // Hosts keeps the order of Answered: the work below uses one device index for both.
  std::vector<std::string> Hosts;
  for (const std::uint32_t Address : Answered)
    Hosts.push_back(AddressText(NumberOctets(Address)));
  TWatchedReport Report(MakeReport(Options, Console, Hosts, {}, ScanSummaryText), Output);
  const auto Results = RunDevices(Hosts, Options.Jobs, Report, [&](std::size_t Device, const auto& OnStep) {
    const TNamedDevice Named{Hosts[Device], NumberOctets(Answered[Device]), {}};
    TDeviceResult Result = QueryVersions(Named, Options.UdpPort, Cancel, OnStep);
    // It answered the handshake: found, whether its versions came or not.
    if (Result.Outcome == TOutcome::Failed)
      Result.Outcome = TOutcome::Found;
    // A stopped device is left without a local address; one that was found gets it even when its
    // versions could not be read.
    if (Result.Outcome != TOutcome::Cancelled)
      Result.LocalAddress = LocalAddressTo(Answered[Device], Options.UdpPort);
    return Result;
  });
  // One cancelled device makes the whole scan count as stopped. Otherwise it is done, since at
  // least one device answered.
  if (std::any_of(Results.begin(), Results.end(),
                  [](const TDeviceResult& Result) { return Result.Outcome == TOutcome::Cancelled; }))
    return FwuExit::Stopped;
  return FwuExit::Done;
}
