/*
 * Builds the command line with CLI11 and reads it into one TFwuOptions. The Add functions bind
 * each option to a field of that object, DescribeFwuCommandLine puts them together into four
 * subcommands, and the parse then writes the fields directly. The commands share fields such as
 * Package, Jobs, Json and UdpPort, which works because at most one subcommand is accepted in a
 * run. What the parser cannot express, such as an option that needs one of two others, is checked
 * after the parse by FinishOptions and FinishSendOptions, which raise EUsage.
 */
#include "cli/commands/UFwuCommandLine.h"

#include "cli/device/UExitStatus.h"
#include "cli/report/UJsonSchema.h"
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
  // The numbers come from FwuExit, so the help follows the statuses that the commands return.
  return "Exit status: " + std::to_string(Done) +
         " every device done (or verified, or current; in a dry run, every device answered);\n" +
         std::to_string(Failed) +
         " a device failed (the others still ran to the end) or was not started (--max-failed), or the\n"
         "system failed the program; " +
         std::to_string(Refused) + " bad usage or a refused package; " + std::to_string(Stopped) +
         " stopped by Ctrl+C.\nRun \"zarno-fwu COMMAND --help\" for the options of a command.";
}

void AddJobsOption(CLI::App& Command, TFwuOptions& Options, const char* What)
{
  // The range is inclusive: 1 and 256 pass, 0 and 257 are refused by the parse. Its description is
  // emptied because CLI11 would otherwise print the bounds beside N in the help. The default shown
  // is the value Options.Jobs holds at this moment, so Options must still have its defaults when
  // the line is described.
  Command.add_option("-j,--jobs", Options.Jobs, What)
      ->type_name("N")
      ->check(CLI::Range(1, 256).description(""))
      ->capture_default_str();
}

// Returns the option so that send can put it in its verify group; versions and scan leave it in
// the general one. The range keeps out port 0 and whatever a 16-bit field cannot hold.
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
  // Only the file's name is stored here; HOST and --hosts may be given together, as nothing in the
  // parser excludes one from the other.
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
  // Value stays empty unless the option is given. default_str changes the help text alone, so the
  // client's default is shown without being stored as if the user had chosen it.
  Command.add_option(Name, Value, What)
      ->type_name("MS")
      ->check(CLI::Range(1, 3600000).description(""))
      ->default_str(std::to_string(Default.count()))
      ->group("Time-outs, in milliseconds (raise them for a slow link)");
}

// CLI11 gathers options under one heading when their group texts are equal, so each option of the
// group must use this same constant; a differing text would start a second heading.
const char VerifyGroup[] = "Proof of the update: the versions read again after the upload";

void AddVerifyOptions(CLI::App& Send, TFwuOptions& Options)
{
  // The option is kept because the two timing options below name it in needs(): the parse refuses
  // them without --verify.
  CLI::Option* Verify =
      Send.add_flag("--verify", Options.Verify,
                    "Read each device's versions before the upload and again after it, until they change; "
                    "\"verified\" only when they did")
          ->group(VerifyGroup);
  // Also for --skip-current and --dry-run: FinishOptions sees to it.
  AddUdpPortOption(Send, Options)->group(VerifyGroup);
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
  // The text becomes three numbers during the parse, through a lambda that holds Options by
  // reference, so Options must outlive the parse. Unlike the timing options, this one has no
  // needs(Verify): --skip-current is enough for it too, an either-or that FinishSendOptions
  // checks.
  Send.add_option_function<std::string>(
          "--expect-main",
          [&Options](const std::string& Text) { Options.ExpectMain = ParseVersionOption(Text, "--expect-main"); },
          "\"verified\" (and, with --skip-current, \"current\") means exactly this main firmware version, also "
          "unchanged (a re-flash)")
      ->type_name("A.B.C")
      ->group(VerifyGroup);
  Send.add_option("--expect-cop", Options.ExpectCop,
                  "\"verified\" (and, with --skip-current, \"current\") means exactly this co-processor version, "
                  "also unchanged (a re-flash)")
      ->type_name("N")
      ->check(CLI::Range(1, 255).description(""))
      ->group(VerifyGroup);
}

const char RolloutGroup[] = "A rollout: only the devices not yet current, a dry run, waves";

void AddRolloutOptions(CLI::App& Send, TFwuOptions& Options)
{
  Send.add_flag("--skip-current", Options.SkipCurrent,
                "Send nothing to a device that reports exactly the versions of --expect-main/--expect-cop: "
                "\"current\"")
      ->group(RolloutGroup);
  Send.add_flag("--dry-run", Options.DryRun,
                "Check the package and read each device's versions; say what a send would do, send nothing")
      ->group(RolloutGroup);
  // Stored as text only. FinishSendOptions turns it into Options.Waves after the parse, and
  // --max-failed below goes the same way.
  Send.add_option("--waves", Options.WavesText,
                  "Send in waves of these sizes, counts or percentages of the devices (1,10%,50%); the last size "
                  "repeats; a wave begins once the one before ended, its verification included")
      ->type_name("LIST")
      ->group(RolloutGroup);
  Send.add_option("--max-failed", Options.MaxFailedText,
                  "Stop after a wave with more failures than N, or than P% of its devices: the later waves' devices "
                  "end \"not-started\"")
      ->type_name("N|P%")
      ->group(RolloutGroup);
}

// Scan has a footer of its own because the statuses mean something else here: Done says that a
// device was found, Failed that none answered, and NothingSent is added.
std::string ScanFooter()
{
  using namespace FwuExit;
  return "Without a RANGE, the /24 network of each IPv4 adapter of this PC that is up and not loopback\n"
         "is scanned, and the adapters are named first. A network of a prefix below /31 leaves out its\n"
         "first address (the network's) and its last (the broadcast); at most 65536 addresses in all.\n"
         "Each address gets the version handshake in two rounds (the second only when the first had no\n"
         "answer), and up to six where later rounds still find devices that datagrams lost earlier;\n"
         "every one that answers is listed, with its versions or why they are unread. An\n"
         "address the system refuses to send to is said on a line of its own and skipped.\nExit status: " +
         std::to_string(Done) + " a device was found; " + std::to_string(Failed) + " none answered; " +
         std::to_string(Refused) + " bad usage; " + std::to_string(NothingSent) +
         " the system refused to send to every\naddress; " + std::to_string(Stopped) + " stopped by Ctrl+C.";
}

void DescribeScan(CLI::App& App, TFwuOptions& Options)
{
  CLI::App* Scan =
      App.add_subcommand("scan", "Find the devices that answer the version query on ranges of addresses");
  Scan->footer(ScanFooter());
  // Not marked required: an empty Ranges is a valid request and stands for the networks of this
  // PC's adapters.
  Scan->add_option("RANGE", Options.Ranges,
                   "An address, a network A.B.C.D/N (N from 16 to 32) or a run A.B.C.D-E in the last group");
  Scan->add_option("--rate", Options.ScanRate, "How many handshake datagrams a second, at most (1 to 100000)")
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
  // Counts the further tries, not all of them: with 2 a device is tried at most three times, and
  // with 0 just once.
  Send.add_option("--retries", Options.Retries,
                  "Try a device up to N more times after a network failure, only before it took the whole image")
      ->type_name("N")
      ->check(CLI::Range(0, 100).description(""))
      ->capture_default_str();
  // Given in seconds but kept in milliseconds, hence the division for the help text: a pause of
  // 5000 ms is shown as 5.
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
  // The report supplies the hosts, so naming others as well is refused by the parse. get_option
  // throws when the option does not exist yet, so AddDeviceOptions must have run on Send before
  // this function.
  OnlyFailed->excludes(Send.get_option("HOST"));
  OnlyFailed->excludes(Send.get_option("--hosts"));
}

// What the options of send need of each other, and the texts of the waves.
void FinishSendOptions(const CLI::App& Send, TFwuOptions& Options)
{
  const bool Expects = Options.ExpectMain || Options.ExpectCop;
  // count() tells whether the option was on the command line, and the loop lets the message name
  // the one that was given.
  for (const char* Name : {"--expect-main", "--expect-cop"})
    if (Send.count(Name) > 0 && !Options.Verify && !Options.SkipCurrent)
      throw EUsage(std::string(Name) + " requires --verify or --skip-current");
  // Without an expected version there is nothing to compare a device's answer with, so no device
  // could be called current.
  if (Options.SkipCurrent && !Expects)
    throw EUsage("--skip-current requires --expect-main or --expect-cop: the versions a current device reports");
  // UdpPort has a default, so its value cannot show whether the option was given; count() can. The
  // port is of use only to a send that reads versions, which each of these three options makes it
  // do.
  if (Send.count("--udp-port") > 0 && !Options.Verify && !Options.SkipCurrent && !Options.DryRun)
    throw EUsage("--udp-port requires --verify, --skip-current or --dry-run");
  if (Send.count("--waves") > 0)
    Options.Waves = ParseWaves(Options.WavesText);
  if (Send.count("--max-failed") > 0) {
    // The limit is judged at the end of a wave, so it needs waves to act on.
    if (Options.WavesText.empty())
      throw EUsage("--max-failed requires --waves");
    Options.MaxFailed = ParseMaxFailed(Options.MaxFailedText);
  }
}

// Describes the command line in App, bound to Options.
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
  // Must come after PACKAGE: positionals are filled in the order they were added, so "send a.fwu
  // rack1 rack2" gives the package a.fwu and the hosts rack1 and rack2.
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
  AddRolloutOptions(*Send, Options);
  // Comes after AddDeviceOptions, whose HOST and --hosts it looks up.
  AddRetryOptions(*Send, Options);
  AddReportOption(*Send, Options);

  CLI::App* Inspect = App.add_subcommand("inspect", "Show a package's type, version text, sizes and checks");
  // Here the parser itself insists on PACKAGE; for send that depends on --only-failed and is left
  // to FinishOptions.
  Inspect->add_option("PACKAGE", Options.Package, "The firmware package (*.fwu)")->required();

  DescribeScan(App, Options);
}

// After App's parse: the command that was named, the texts of --waves and
// --max-failed; EUsage when no command was named or the options do not go
// together.
void FinishOptions(const CLI::App& App, TFwuOptions& Options)
{
  if (App.get_subcommands().empty())
    throw EUsage("name a command: versions, send, inspect or scan");
  // Scan has no package and no options that depend on each other, so it is done here.
  if (App.got_subcommand("scan")) {
    Options.Command = TFwuCommand::Scan;
    return;
  }
  // With --only-failed, Package may still be empty after this check; TakeOnlyFailed then fills it
  // from the report.
  if (App.got_subcommand("send") && Options.Package.empty() && Options.OnlyFailed.empty())
    throw EUsage("PACKAGE is required");
  if (App.got_subcommand("send")) {
    Options.Command = TFwuCommand::Send;
    FinishSendOptions(*App.get_subcommand("send"), Options);
  }
  else if (App.got_subcommand("inspect"))
    Options.Command = TFwuCommand::Inspect;
  else
    Options.Command = TFwuCommand::Versions;
}

}  // namespace

std::optional<int> ParseFwuCommandLine(const std::vector<std::string>& Arguments, TFwuOptions& Options,
                                       std::ostream& Out, std::ostream& Err)
{
  CLI::App App("", FwuProgram);
  DescribeFwuCommandLine(App, Options);
  // A status means that help, version or a usage error has been printed. Returning before
  // FinishOptions lets a plain --help end normally instead of being refused for naming no command.
  if (const std::optional<int> Status = ParseToolCommandLine(App, Arguments, Out, Err))
    return Status;
  FinishOptions(App, Options);
  return std::nullopt;
}
