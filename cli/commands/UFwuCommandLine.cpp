#include "cli/commands/UFwuCommandLine.h"

#include "cli/device/UExitStatus.h"
#include "program/UOptionValues.h"
#include "program/UUsageError.h"
#include "program/UToolCommandLine.h"
#include "upload/UFtpClient.h"

#include <CLI/CLI.hpp>

namespace {

const char Description[] =
    "Updates the firmware of Zarno devices from a terminal, one device or a whole rack at once:\n"
    "asks them for their versions, checks a package once and uploads it to every device,\n"
    "and finds the devices that answer on a network.";

std::string Footer()
{
  using namespace FwuExit;
  return "Exit status: " + std::to_string(Done) + " every device done (or verified); " + std::to_string(Failed) +
         " a device failed (the others still ran to the end)\nor the system failed the program; " +
         std::to_string(Refused) + " bad usage or a refused package; " + std::to_string(Stopped) +
         " stopped by Ctrl+C.\nRun \"zarno-fwu COMMAND --help\" for the options of a command.";
}

void AddJobsOption(CLI::App& Command, TFwuOptions& Options, const char* What)
{
  Command.add_option("-j,--jobs", Options.Jobs, What)
      ->type_name("N")
      ->check(CLI::Range(1, 256).description(""))
      ->capture_default_str();
}

CLI::Option* AddUdpPortOption(CLI::App& Command, TFwuOptions& Options)
{
  return Command.add_option("--udp-port", Options.UdpPort, "The devices' version port")
      ->type_name("PORT")
      ->check(CLI::Range(1, 65535).description(""))
      ->capture_default_str();
}

void AddDeviceOptions(CLI::App& Command, TFwuOptions& Options)
{
  Command.add_option("HOST", Options.Hosts, "Device address (four numbers from 0 to 255) or host name");
  Command.add_option("--hosts", Options.HostsFile,
                     "File of devices, one a line; blank lines and # comments are skipped")
      ->type_name("FILE");
  AddJobsOption(Command, Options, "How many devices at once");
  Command.add_flag("--json", Options.Json, "One JSON object per line for each device, for scripts");
}

// A time-out in milliseconds, from 1 ms to an hour, with the client's own as its default.
void AddTimeout(CLI::App& Command, const char* Name, std::optional<int>& Value, TFtpClient::TDuration Default,
                const char* What)
{
  Command.add_option(Name, Value, What)
      ->type_name("MS")
      ->check(CLI::Range(1, 3600000).description(""))
      ->default_str(std::to_string(Default.count()))
      ->group("Time-outs, in milliseconds (raise them for a slow link)");
}

const char VerifyGroup[] = "Proof of the update: the versions read again after the upload";

void AddVerifyOptions(CLI::App& Send, TFwuOptions& Options)
{
  CLI::Option* Verify =
      Send.add_flag("--verify", Options.Verify,
                    "Read each device's versions before the upload and again after it, until they change; "
                    "\"verified\" only when they did")
          ->group(VerifyGroup);
  AddUdpPortOption(Send, Options)->needs(Verify)->group(VerifyGroup);
  Send.add_option("--verify-timeout", Options.VerifyTimeoutS,
                  "How long a device may take to report new versions after it confirmed the image")
      ->type_name("SECONDS")
      ->check(CLI::Range(1, 3600).description(""))
      ->capture_default_str()
      ->needs(Verify)
      ->group(VerifyGroup);
  Send.add_option("--verify-interval-ms", Options.VerifyIntervalMs,
                  "The pause before the first reading after the upload; each further one doubles, up to " +
                      std::to_string(TVerifySettings::DefaultLongestPause.count()) + " s")
      ->type_name("MS")
      ->check(CLI::Range(1, 60000).description(""))
      ->capture_default_str()
      ->needs(Verify)
      ->group(VerifyGroup);
  Send.add_option_function<std::string>(
          "--expect-main",
          [&Options](const std::string& Text) { Options.ExpectMain = ParseVersionOption(Text, "--expect-main"); },
          "\"verified\" means exactly this main firmware version, also unchanged (a re-flash)")
      ->type_name("A.B.C")
      ->needs(Verify)
      ->group(VerifyGroup);
  Send.add_option("--expect-cop", Options.ExpectCop,
                  "\"verified\" means exactly this co-processor version, also unchanged (a re-flash)")
      ->type_name("N")
      ->check(CLI::Range(1, 255).description(""))
      ->needs(Verify)
      ->group(VerifyGroup);
}

std::string ScanFooter()
{
  using namespace FwuExit;
  return "Without a RANGE, the /24 network of each IPv4 adapter of this PC that is up and not loopback\n"
         "is scanned, and the adapters are named first. A network of a prefix below /31 leaves out its\n"
         "first address (the network's) and its last (the broadcast); at most 65536 addresses in all.\n"
         "Each address gets the version handshake at most twice (the second only when the first had\n"
         "no answer); those that answer are asked for their versions. Exit status: " +
         std::to_string(Done) + " a device was\nfound; " + std::to_string(Failed) + " none answered; " +
         std::to_string(Refused) + " bad usage; " + std::to_string(Stopped) + " stopped by Ctrl+C.";
}

void DescribeScan(CLI::App& App, TFwuOptions& Options)
{
  CLI::App* Scan =
      App.add_subcommand("scan", "Find the devices that answer the version query on ranges of addresses");
  Scan->footer(ScanFooter());
  Scan->add_option("RANGE", Options.Ranges,
                   "An address, a network A.B.C.D/N (N from 16 to 32) or a run A.B.C.D-E in the last group");
  Scan->add_option("--rate", Options.ScanRate, "How many handshake datagrams a second, at most")
      ->type_name("N")
      ->check(CLI::Range(1, 100000).description(""))
      ->capture_default_str();
  AddJobsOption(*Scan, Options, "How many found devices are asked for their versions at once");
  Scan->add_flag("--json", Options.Json, "One JSON object per line for each device found, for scripts");
  AddUdpPortOption(*Scan, Options);
}

// The run's report, for versions and send alike.
void AddReportOption(CLI::App& Command, TFwuOptions& Options)
{
  Command.add_option("--report", Options.ReportFile,
                     "Write one JSON document of the whole run to FILE at its end (whole, or not at all)")
      ->type_name("FILE");
}

// Tries and sending again to the failed devices of a report: send's.
void AddRetryOptions(CLI::App& Send, TFwuOptions& Options)
{
  Send.add_option("--retries", Options.Retries,
                  "Try a device up to N more times after a network failure, only before it took the whole image")
      ->type_name("N")
      ->check(CLI::Range(0, 100).description(""))
      ->capture_default_str();
  Send.add_option_function<std::string>(
          "--retry-pause",
          [&Options](const std::string& Text) { Options.RetryPause = ParseSecondsOption(Text, "--retry-pause"); },
          "The pause before each further try")
      ->type_name("SECONDS")
      ->default_str(std::to_string(Options.RetryPause.count() / 1000));
  CLI::Option* OnlyFailed =
      Send.add_option("--only-failed", Options.OnlyFailed,
                      "Send again to the devices of a --report FILE that did not end well; its package unless "
                      "PACKAGE is named")
          ->type_name("FILE");
  OnlyFailed->excludes(Send.get_option("HOST"));
  OnlyFailed->excludes(Send.get_option("--hosts"));
}

}  // namespace

void DescribeFwuCommandLine(CLI::App& App, TFwuOptions& Options)
{
  App.description(Description);
  App.footer(Footer());
  AddVersionFlag(App);
  // At most one; none is refused after the parse, so that an unknown option
  // is named before a missing command.
  App.require_subcommand(0, 1);

  CLI::App* Versions = App.add_subcommand("versions", "Ask each device for its main and co-processor firmware versions");
  AddDeviceOptions(*Versions, Options);
  AddUdpPortOption(*Versions, Options);
  AddReportOption(*Versions, Options);

  CLI::App* Send = App.add_subcommand("send", "Check a package once, then upload it to each device");
  // Required unless --only-failed names a report, which names its package.
  Send->add_option("PACKAGE", Options.Package, "The firmware package (*.fwu)");
  AddDeviceOptions(*Send, Options);
  Send->add_option("--ftp-port", Options.FtpPort, "The devices' FTP port")
      ->type_name("PORT")
      ->check(CLI::Range(1, 65535).description(""))
      ->capture_default_str();
  AddTimeout(*Send, "--reply-timeout-ms", Options.ReplyTimeoutMs, TFtpClient::DefaultReplyTimeout,
             "How long a device may take to begin each FTP reply, and again to complete it");
  AddTimeout(*Send, "--data-timeout-ms", Options.DataConnectTimeoutMs, TFtpClient::DefaultDataConnectTimeout,
             "How long a device may take to open the data connection back to this PC");
  AddTimeout(*Send, "--transfer-timeout-ms", Options.TransferTimeoutMs, TFtpClient::DefaultTransferTimeout,
             "How long a device may take to accept each 32 KiB of the image");
  AddVerifyOptions(*Send, Options);
  AddRetryOptions(*Send, Options);
  AddReportOption(*Send, Options);

  CLI::App* Inspect = App.add_subcommand("inspect", "Show a package's type, version text, sizes and checks");
  Inspect->add_option("PACKAGE", Options.Package, "The firmware package (*.fwu)")->required();

  DescribeScan(App, Options);
}

void FinishOptions(const CLI::App& App, TFwuOptions& Options)
{
  if (App.get_subcommands().empty())
    throw EUsage("name a command: versions, send, inspect or scan");
  if (App.got_subcommand("scan")) {
    Options.Command = TFwuCommand::Scan;
    return;
  }
  if (App.got_subcommand("send") && Options.Package.empty() && Options.OnlyFailed.empty())
    throw EUsage("PACKAGE is required");
  if (App.got_subcommand("send"))
    Options.Command = TFwuCommand::Send;
  else if (App.got_subcommand("inspect"))
    Options.Command = TFwuCommand::Inspect;
  else
    Options.Command = TFwuCommand::Versions;
}
