/*
 * Turns the simulator's arguments into TSimulatorOptions. DescribeSimulatorCommandLine registers
 * the options, mostly as callbacks that take the raw text, check it and write the result into
 * Options; ParseToolCommandLine then runs the parse. A check that fails throws
 * CLI::ValidationError with a text that names the option. The callbacks keep references to
 * Options, so it must outlive the parse, and most defaults in the help are read from it at
 * registration.
 */
#include "simulator/USimulatorOptions.h"

#include "program/UOptionValues.h"
#include "program/UToolCommandLine.h"

#include <CLI/CLI.hpp>

#include <asio/ip/address_v4.hpp>

#include <algorithm>
#include <charconv>

namespace {

const char Description[] =
    "Plays a Zarno device: the version responder on UDP and the FTP server that takes\n"
    "firmware images. Stop it with Ctrl+C.";

// Far beyond any image: a stall there never strikes.
constexpr unsigned MaxStallAfter = 1u << 30;

// A CLI11 group only arranges the help; SetMisbehaviour is what enforces one at a time.
const char MisbehaviourGroup[] = "Misbehaviours of the version responder, one at a time";

// Takes plain decimal digits only. For a Max of 65535, "70000" fails the range check, "12x" fails
// because the parse stops before the end, and "-1" or "+5" fails because from_chars accepts
// neither sign for an unsigned number.
unsigned ParseNumber(const std::string& Text, unsigned Max, const std::string& Option)
{
  unsigned Value = 0;
  const char* End = Text.data() + Text.size();
  const auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
  if (Text.empty() || Error != std::errc() || Stop != End || Value > Max)
    throw CLI::ValidationError(Option + " takes a number from 0 to " + std::to_string(Max) + ", not \"" + Text + "\"");
  return Value;
}

// The version option's numbers as the reply's bytes.
void SetVersion(const std::string& Text, std::uint8_t* Main, const std::string& Option)
{
  // The copy narrows int to byte without a check of its own, so the range rests on
  // ParseVersionOption. Main must have room for three bytes.
  const std::array<int, 3> Version = ParseVersionOption(Text, Option);
  std::copy(Version.begin(), Version.end(), Main);
}

// None stands for no choice yet, so the second of two different options fails whichever comes
// first, as in "--silent --skip".
void SetMisbehaviour(TSimulatorOptions& Options, TVersionMisbehaviour Value)
{
  if (Options.Misbehaviour != TVersionMisbehaviour::None)
    throw CLI::ValidationError("--silent, --repeat and --skip exclude one another");
  Options.Misbehaviour = Value;
}

// A port from 0 (any free port) to 65535.
void AddPort(CLI::App& App, const char* Name, std::uint16_t& Port, const char* What)
{
  // The value is taken as text so that ParseNumber words the error. The callback runs only at the
  // parse and keeps the Name pointer and a reference to Port, so both must still exist then; the
  // default text is made now, from the current port.
  App.add_option_function<std::string>(
         Name,
         [&Port, Name](const std::string& Text) {
           Port = static_cast<std::uint16_t>(ParseNumber(Text, 65535, Name));
         },
         What)
      ->type_name("N")
      ->default_str(std::to_string(Port));
}

// Describes the simulator's command line in App, bound to Options. A value
// that the simulator cannot take fails the parse (CLI::ValidationError).
void DescribeSimulatorCommandLine(CLI::App& App, TSimulatorOptions& Options)
{
  App.description(Description);
  AddVersionFlag(App);
  // A setting given twice counts as given last, where CLI11 would refuse it;
  // each value has its own check, which names the option and the reason.
  App.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  App.add_option_function<std::string>(
         "--address",
         [&Options](const std::string& Text) {
           asio::error_code Error;
           // Called for its check alone: the text is what is stored, and TDeviceSimulator converts
           // it again. Nothing is looked up, so a host name such as localhost is refused.
           asio::ip::make_address_v4(Text, Error);
           if (Error)
             throw CLI::ValidationError("--address takes an IPv4 address such as 127.0.0.1, not \"" + Text + "\"");
           Options.Address = Text;
         },
         "IPv4 address to serve on")
      ->type_name("A")
      ->default_str(Options.Address);
  AddPort(App, "--udp-port", Options.UdpPort, "Port of the version responder (0: any free port)");
  AddPort(App, "--ftp-port", Options.FtpPort, "Port of the FTP server (0: any free port)");
  App.add_option_function<std::string>(
         "--store",
         [&Options](const std::string& Folder) {
           if (Folder.empty())
             throw CLI::ValidationError("--store needs a folder");
           Options.StoreFolder = Folder;
         },
         "Folder for the received images")
      ->type_name("DIR")
      ->default_str("./" + Options.StoreFolder);
  App.add_option_function<std::string>(
         "--main", [&Options](const std::string& Text) { SetVersion(Text, Options.Main, "--main"); },
         "Main firmware version")
      ->type_name("M.m.b")
      ->default_str(Options.Versions().MainNumbers());
  App.add_option_function<std::string>(
         "--cop",
         [&Options](const std::string& Text) {
           // 0 is allowed here, unlike in --next-cop, so that the updater's failure message can be
           // tried.
           Options.Cop = static_cast<std::uint8_t>(ParseNumber(Text, 255, "--cop"));
         },
         "Co-processor firmware version, 0 to 255 (the updater takes 0 for no answer: \"Connection failed.\")")
      ->type_name("N")
      ->default_str(std::to_string(Options.Cop));
  App.add_flag("--old-reply", Options.OldReply, "Answer without the main version, as old device firmware does");

  App.add_flag_callback(
         "--silent", [&Options] { SetMisbehaviour(Options, TVersionMisbehaviour::Silence); }, "Answer nothing")
      ->group(MisbehaviourGroup);
  App.add_option_function<std::string>(
         "--repeat",
         [&Options](const std::string& Text) {
           // Comes before the count, so a clash with another misbehaviour throws with RepeatCount
           // unchanged. "--repeat 0" still counts as the one misbehaviour, though the first
           // handshake then already gets the proceed code.
           SetMisbehaviour(Options, TVersionMisbehaviour::Repeat);
           Options.RepeatCount = static_cast<int>(ParseNumber(Text, 1000, "--repeat"));
         },
         "Answer the first N handshakes of each query with the repeat code; from 13 on the updater gets no versions")
      ->type_name("N")
      ->group(MisbehaviourGroup);
  App.add_flag_callback(
         "--skip", [&Options] { SetMisbehaviour(Options, TVersionMisbehaviour::Skip); },
         "Answer every handshake with the skip code")
      ->group(MisbehaviourGroup);

  // Bound directly, without a check: an empty name is the same as leaving the option out, and no
  // file is written.
  App.add_option("--ready-file", Options.ReadyFile,
                 "Once both ports listen, write \"udp N\" and \"ftp N\" lines to F")
      ->type_name("F")
      ->group("For scripts");
  App.add_option_function<std::string>(
         "--stall-after",
         [&Options](const std::string& Text) {
           // 0 is a real setting, as any value from 0 up stalls; only the default of -1 means no
           // stall.
           Options.StallDataAfter = ParseNumber(Text, MaxStallAfter, "--stall-after");
         },
         "Stop reading each image after N bytes until the updater speaks or goes on the control connection, "
         "so that it is cut mid-way")
      ->type_name("N")
      ->group("For scripts");

  const char TakingGroup[] = "Taking an image, as a device does";
  // Setting this optional is what makes TDeviceSimulator start its applying thread. Without it
  // --restart-seconds, --next-main and --next-cop are accepted but change nothing.
  App.add_option_function<std::string>(
         "--apply-after",
         [&Options](const std::string& Text) { Options.ApplyAfter = ParseSecondsOption(Text, "--apply-after"); },
         "A good image it kept changes the versions it reports this long after the upload, once restarted "
         "(unset: images change nothing)")
      ->type_name("SECONDS")
      ->group(TakingGroup);
  // The default shown is fixed text, not read from Options as for the address, ports and versions,
  // so it has to be kept in step with RestartTime's 2000 ms.
  App.add_option_function<std::string>(
         "--restart-seconds",
         [&Options](const std::string& Text) { Options.RestartTime = ParseSecondsOption(Text, "--restart-seconds"); },
         "How long the restart lasts, in which the version responder answers nothing")
      ->type_name("SECONDS")
      ->default_str("2")
      ->group(TakingGroup);
  App.add_option_function<std::string>(
         "--next-main",
         [&Options](const std::string& Text) {
           // Parsed into a local array first, so a version that is refused leaves NextMain unset.
           std::array<std::uint8_t, 3> Next{};
           SetVersion(Text, Next.data(), "--next-main");
           Options.NextMain = Next;
         },
         "Main firmware version after a main image (unset: the minor number raised by one)")
      ->type_name("M.m.b")
      ->group(TakingGroup);
  App.add_option_function<std::string>(
         "--next-cop",
         [&Options](const std::string& Text) {
           // ParseNumber has no lower bound, so 0 is refused separately: the updater would read it
           // as no answer after the restart.
           const unsigned Value = ParseNumber(Text, 255, "--next-cop");
           if (Value == 0)
             throw CLI::ValidationError("--next-cop takes a number from 1 to 255, not \"" + Text + "\"");
           Options.NextCop = static_cast<std::uint8_t>(Value);
         },
         "Co-processor version after a co-processor image, 1 to 255 (unset: the current one raised by one)")
      ->type_name("N")
      ->group(TakingGroup);
  App.add_option_function<std::string>(
         "--link-rate",
         [&Options](const std::string& Text) {
           // 0 is refused because LinkRate uses it for no limit; leaving the option out gives
           // that.
           const unsigned Value = ParseNumber(Text, 1u << 30, "--link-rate");
           if (Value == 0)
             throw CLI::ValidationError("--link-rate takes bytes per second from 1 to " +
                                        std::to_string(1u << 30) + ", not \"" + Text + "\"");
           Options.LinkRate = Value;
         },
         "Read each image at most this many bytes per second, as over a slow link (unset: as fast as it comes)")
      ->type_name("BYTES_PER_S")
      ->group(TakingGroup);
}

}  // namespace

std::optional<int> ParseSimulatorCommandLine(const std::vector<std::string>& Arguments, TSimulatorOptions& Options,
                                             std::ostream& Out, std::ostream& Err)
{
  CLI::App App("", "zarno-device-sim");
  // Options is filled while the callbacks run, so after a failed parse it may hold some of the
  // settings. The caller should use it only when nothing is returned.
  DescribeSimulatorCommandLine(App, Options);
  return ParseToolCommandLine(App, Arguments, Out, Err);
}
