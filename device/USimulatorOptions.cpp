/*
 * Turns command-line arguments, read left to right, into a TSimulatorOptions that starts from its
 * defaults. ParseSimulatorOptions matches each option and takes its value, if it needs one, from
 * the next argument; ParseNumber and ParseVersion check the text, and SetMisbehaviour admits a
 * single misbehaviour. Malformed input raises std::invalid_argument with a message for the user,
 * so the caller gets either the whole set of options or none.
 */
#include "device/USimulatorOptions.h"

#include <asio/ip/address_v4.hpp>

#include <charconv>
#include <stdexcept>

const char SimulatorUsage[] =
    "usage: zarno-device-sim [options]\n"
    "Plays a Zarno device: the version responder on UDP and the FTP server that takes\n"
    "firmware images. Stop it with Ctrl+C.\n"
    "  --address A       IPv4 address to serve on (default 127.0.0.1)\n"
    "  --udp-port N      port of the version responder (default 7000; 0: any free port)\n"
    "  --ftp-port N      port of the FTP server (default 21; 0: any free port)\n"
    "  --store DIR       folder for the received images (default ./zarno-device-uploads)\n"
    "  --main M.m.b      main firmware version (default 2.1.0)\n"
    "  --cop N           co-processor firmware version, 0 to 255 (default 12; the\n"
    "                    updater takes 0 for no answer: \"Connection failed.\")\n"
    "  --old-reply       answer without the main version, as old device firmware does\n"
    "Misbehaviours of the version responder, one at a time:\n"
    "  --silent          answer nothing\n"
    "  --repeat N        answer the first N handshakes of each query with the repeat\n"
    "                    code; from 13 on the updater gets no versions\n"
    "  --skip            answer every handshake with the skip code\n"
    "For scripts:\n"
    "  --ready-file F    once both ports listen, write \"udp N\" and \"ftp N\" lines to F\n"
    "  -h, --help        print this text\n"
    "  --version         print the version\n";

namespace {

unsigned ParseNumber(const std::string& Text, unsigned Max, const std::string& Option)
{
  unsigned Value = 0;
  const char* End = Text.data() + Text.size();
  const auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
  // from_chars accepts no sign or leading space and stops at the first character that is not a
  // digit, so Stop must reach End: "21x" fails there, "70000" exceeds Max for a port, and a number
  // too large for unsigned sets Error.
  if (Text.empty() || Error != std::errc() || Stop != End || Value > Max)
    throw std::invalid_argument(Option + " takes a number from 0 to " + std::to_string(Max) + ", not \"" + Text + "\"");
  return Value;
}

void ParseVersion(const std::string& Text, std::uint8_t (&Main)[3])
{
  const auto First = Text.find('.');
  const auto Second = First == std::string::npos ? std::string::npos : Text.find('.', First + 1);
  if (Second == std::string::npos)
    throw std::invalid_argument("--main takes a version of the form 2.1.0, not \"" + Text + "\"");
  const std::string Parts[3] = {Text.substr(0, First), Text.substr(First + 1, Second - First - 1),
                                Text.substr(Second + 1)};
  for (int I = 0; I < 3; ++I)
    Main[I] = static_cast<std::uint8_t>(ParseNumber(Parts[I], 255, "each part of --main"));
}

void SetMisbehaviour(TSimulatorOptions& Options, TVersionMisbehaviour Value)
{
  // An earlier choice blocks a second one, even when the same option is given twice.
  if (Options.Misbehaviour != TVersionMisbehaviour::None)
    throw std::invalid_argument("--silent, --repeat and --skip exclude one another");
  Options.Misbehaviour = Value;
}

}  // namespace

TSimulatorOptions ParseSimulatorOptions(const std::vector<std::string>& Arguments)
{
  TSimulatorOptions Options;
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    const std::string& Option = Arguments[I];
    const auto Value = [&]() -> const std::string& {
      if (I + 1 >= Arguments.size())
        throw std::invalid_argument(Option + " needs a value");
      return Arguments[++I];
    };
    if (Option == "--help" || Option == "-h") {
      // Parsing goes on, so a bad option after --help still raises.
      Options.Help = true;
    } else if (Option == "--version") {
      Options.Version = true;
    } else if (Option == "--address") {
      asio::error_code Error;
      const std::string& Text = Value();
      // Parsed only to check the form; the text itself is what gets stored.
      asio::ip::make_address_v4(Text, Error);
      if (Error)
        throw std::invalid_argument("--address takes an IPv4 address such as 127.0.0.1, not \"" + Text + "\"");
      Options.Address = Text;
    } else if (Option == "--udp-port") {
      // The limit of 65535 keeps the cast from losing bits.
      Options.UdpPort = static_cast<std::uint16_t>(ParseNumber(Value(), 65535, Option));
    } else if (Option == "--ftp-port") {
      Options.FtpPort = static_cast<std::uint16_t>(ParseNumber(Value(), 65535, Option));
    } else if (Option == "--store") {
      Options.StoreFolder = Value();
      if (Options.StoreFolder.empty())
        throw std::invalid_argument("--store needs a folder");
    } else if (Option == "--main") {
      ParseVersion(Value(), Options.Main);
    } else if (Option == "--cop") {
      Options.Cop = static_cast<std::uint8_t>(ParseNumber(Value(), 255, Option));
    } else if (Option == "--old-reply") {
      Options.OldReply = true;
    } else if (Option == "--silent") {
      SetMisbehaviour(Options, TVersionMisbehaviour::Silence);
    } else if (Option == "--repeat") {
      SetMisbehaviour(Options, TVersionMisbehaviour::Repeat);
      Options.RepeatCount = static_cast<int>(ParseNumber(Value(), 1000, Option));
    } else if (Option == "--skip") {
      SetMisbehaviour(Options, TVersionMisbehaviour::Skip);
    } else if (Option == "--ready-file") {
      Options.ReadyFile = Value();
    } else {
      throw std::invalid_argument("unknown option \"" + Option + "\"");
    }
  }
  return Options;
}
