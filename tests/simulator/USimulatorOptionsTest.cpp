// The simulator's command line, parsed as the program parses it: every
// setting taken, the defaults, and each mistake refused with its reason.
#include "simulator/USimulatorOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs argument lists through ParseSimulatorCommandLine and compares the outcome with tables of
// expected text. Parse gathers into a TParsed what one run leaves behind: the options, the exit
// status and the error text. For an accepted line, Settings flattens the options into one string,
// so a single comparison also catches an option that disturbs another setting. For a refused line,
// the status and the exact error text are compared, and the options are left unchecked.
struct TParsed {
  TSimulatorOptions Options;
  std::optional<int> Status;  // nothing: the simulator goes on
  std::string Err;
};

TParsed Parse(const std::vector<std::string>& Arguments)
{
  // Fresh options for each run: what the arguments leave alone still holds the defaults of
  // TSimulatorOptions, and no case sees the settings of an earlier one.
  TParsed Parsed;
  std::ostringstream Out, Err;
  // Out only keeps normal output off the test's own; its text is dropped, so no case here checks
  // it.
  Parsed.Status = ParseSimulatorCommandLine(Arguments, Parsed.Options, Out, Err);
  Parsed.Err = Err.str();
  return Parsed;
}

// Every setting in one line, so that a case states all of them at once.
std::string Settings(const TSimulatorOptions& O)
{
  // Indexed by the numeric value of TVersionMisbehaviour, so the words must stand in the order of
  // its values, and a further value needs its word here, or the lookup runs past the end.
  const char* const Misbehaviours[] = {"answers", "silent", "repeat", "skip"};
  std::ostringstream Text;
  // int{} makes the version parts print as numbers, where a byte type would come out as a
  // character.
  Text << O.Address << " udp " << O.UdpPort << " ftp " << O.FtpPort << " store " << O.StoreFolder << " main "
       << int{O.Main[0]} << '.' << int{O.Main[1]} << '.' << int{O.Main[2]} << " cop " << int{O.Cop}
       << (O.OldReply ? " old-reply " : " ") << Misbehaviours[static_cast<int>(O.Misbehaviour)];
  if (O.Misbehaviour == TVersionMisbehaviour::Repeat)
    Text << ' ' << O.RepeatCount;
  Text << " ready " << (O.ReadyFile.empty() ? "-" : O.ReadyFile);
  // Zero is a real setting here and prints as "stall 0"; only a negative value means that no stall
  // was asked for.
  if (O.StallDataAfter >= 0)
    Text << " stall " << O.StallDataAfter;
  // Tests whether a delay is present, not whether it is above zero: "--apply-after 0" still prints
  // "apply 0ms". The restart time shows only beside a delay, so a case giving --restart-seconds
  // alone would not see it.
  if (O.ApplyAfter)
    Text << " apply " << O.ApplyAfter->count() << "ms restart " << O.RestartTime.count() << "ms";
  if (O.NextMain)
    Text << " next-main " << int{(*O.NextMain)[0]} << '.' << int{(*O.NextMain)[1]} << '.' << int{(*O.NextMain)[2]};
  if (O.NextCop)
    Text << " next-cop " << int{*O.NextCop};
  // Zero stands for no rate given. It hides no setting from the command line, which refuses
  // "--link-rate 0".
  if (O.LinkRate > 0)
    Text << " link " << O.LinkRate;
  return Text.str();
}

// What is not given keeps its default; a setting given twice counts as given
// last.
TEST(SimulatorOptions, TakesEverySetting)
{
  struct TCase {
    std::vector<std::string> Arguments;
    // The whole text from Settings, defaults included: a changed default or a new part in Settings
    // alters many of these strings.
    const char* Settings;
  };
  // Seconds come out as milliseconds: 0.25 gives 250ms, and 0.005 gives 5ms. The upper limit
  // itself is accepted: 3600 gives 3600000ms, with the restart time at its default of 2000ms.
  const TCase Cases[] = {
      {{}, "127.0.0.1 udp 7000 ftp 21 store zarno-device-uploads main 2.1.0 cop 12 answers ready -"},
      {{"--address", "127.0.0.12", "--udp-port", "0", "--ftp-port", "2121", "--store", "up", "--main", "1.2.10",
        "--cop", "0", "--old-reply", "--repeat", "14", "--ready-file", "r", "--stall-after", "65536"},
       "127.0.0.12 udp 0 ftp 2121 store up main 1.2.10 cop 0 old-reply repeat 14 ready r stall 65536"},
      {{"--silent"}, "127.0.0.1 udp 7000 ftp 21 store zarno-device-uploads main 2.1.0 cop 12 silent ready -"},
      {{"--skip", "--main=0.0.255"},
       "127.0.0.1 udp 7000 ftp 21 store zarno-device-uploads main 0.0.255 cop 12 skip ready -"},
      {{"--udp-port", "17000", "--cop", "30", "--udp-port", "17001", "--cop", "5"},
       "127.0.0.1 udp 17001 ftp 21 store zarno-device-uploads main 2.1.0 cop 5 answers ready -"},
      {{"--apply-after", "0.25", "--restart-seconds", "3", "--next-main", "3.0.1", "--next-cop", "13", "--link-rate",
        "10000000"},
       "127.0.0.1 udp 7000 ftp 21 store zarno-device-uploads main 2.1.0 cop 12 answers ready - apply 250ms restart "
       "3000ms next-main 3.0.1 next-cop 13 link 10000000"},
      {{"--apply-after", "0", "--restart-seconds", "0.005"},
       "127.0.0.1 udp 7000 ftp 21 store zarno-device-uploads main 2.1.0 cop 12 answers ready - apply 0ms restart 5ms"},
      {{"--apply-after", "3600"},
       "127.0.0.1 udp 7000 ftp 21 store zarno-device-uploads main 2.1.0 cop 12 answers ready - apply 3600000ms "
       "restart 2000ms"},
  };
  for (const TCase& Case : Cases) {
    const TParsed P = Parse(Case.Arguments);
    EXPECT_EQ(P.Status, std::nullopt) << P.Err;
    EXPECT_EQ(Settings(P.Options), Case.Settings);
  }
}

TEST(SimulatorOptions, RefusesAMistakeWithItsReason)
{
  struct TCase {
    std::vector<std::string> Arguments;
    // Only the middle of the message; the program name before it and the help hint after it are
    // added in the comparison below.
    const char* Reason;
  };
  // Two options show different ranges depending on the mistake: "--next-cop 0" is told 1 to 255,
  // but 256 is told 0 to 255; "--link-rate 0" and "10MB" differ likewise. 0.0001 seconds lies
  // within 0 to 3600 yet is refused, being a tenth of a millisecond.
  const TCase Cases[] = {
      {{"--cop", "256"}, "--cop takes a number from 0 to 255, not \"256\""},
      {{"--cop", "+5"}, "--cop takes a number from 0 to 255, not \"+5\""},
      {{"--ftp-port", "-1"}, "--ftp-port takes a number from 0 to 65535, not \"-1\""},
      {{"--udp-port=70000"}, "--udp-port takes a number from 0 to 65535, not \"70000\""},
      {{"--repeat", "1001"}, "--repeat takes a number from 0 to 1000, not \"1001\""},
      {{"--stall-after", "-1"}, "--stall-after takes a number from 0 to 1073741824, not \"-1\""},
      {{"--main", "1.2"}, "--main takes a version of the form 2.2.0 (each number 0 to 255), not \"1.2\""},
      {{"--main", "1.2.x"}, "--main takes a version of the form 2.2.0 (each number 0 to 255), not \"1.2.x\""},
      {{"--address", "localhost"}, "--address takes an IPv4 address such as 127.0.0.1, not \"localhost\""},
      {{"--store", ""}, "--store needs a folder"},
      {{"--repeat"}, "--repeat: 1 required N missing"},
      {{"--silent", "--skip"}, "--silent, --repeat and --skip exclude one another"},
      {{"--skip", "--repeat", "3"}, "--silent, --repeat and --skip exclude one another"},
      {{"--apply-after", "-1"}, "--apply-after takes seconds from 0 to 3600, such as 2 or 0.25, not \"-1\""},
      {{"--apply-after", "3600.5"}, "--apply-after takes seconds from 0 to 3600, such as 2 or 0.25, not \"3600.5\""},
      {{"--apply-after", "0.0001"}, "--apply-after takes seconds from 0 to 3600, such as 2 or 0.25, not \"0.0001\""},
      {{"--restart-seconds", "2s"}, "--restart-seconds takes seconds from 0 to 3600, such as 2 or 0.25, not \"2s\""},
      {{"--restart-seconds", "."}, "--restart-seconds takes seconds from 0 to 3600, such as 2 or 0.25, not \".\""},
      {{"--next-main", "2.2"}, "--next-main takes a version of the form 2.2.0 (each number 0 to 255), not \"2.2\""},
      {{"--next-main", "2.256.0"},
       "--next-main takes a version of the form 2.2.0 (each number 0 to 255), not \"2.256.0\""},
      {{"--next-cop", "0"}, "--next-cop takes a number from 1 to 255, not \"0\""},
      {{"--next-cop", "256"}, "--next-cop takes a number from 0 to 255, not \"256\""},
      {{"--link-rate", "0"}, "--link-rate takes bytes per second from 1 to 1073741824, not \"0\""},
      {{"--link-rate", "10MB"}, "--link-rate takes a number from 0 to 1073741824, not \"10MB\""},
      {{"--port", "21"}, "unknown option --port"},
      {{"127.0.0.12"}, "unexpected argument 127.0.0.12"},
  };
  for (const TCase& Case : Cases) {
    // Needs at least one argument in each case, since front() of an empty list is undefined. Cases
    // for the same option share this trace; the quoted value in the message tells them apart.
    SCOPED_TRACE(Case.Arguments.front());
    const TParsed P = Parse(Case.Arguments);
    EXPECT_EQ(P.Status, 2);
    // Compared whole, up to the line end, so a second message or a missing newline fails too.
    EXPECT_EQ(P.Err, std::string("zarno-device-sim: ") + Case.Reason + " (see zarno-device-sim --help)\n");
  }
}

}  // namespace
