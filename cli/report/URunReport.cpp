/*
 * Builds the JSON document of a run, writes it, and reads one back to find the devices that need
 * another try. Both directions take their field names from JsonField and their outcome words from
 * OutcomeName, so a change there also decides which older reports can still be read. Writing turns
 * foreign text into valid UTF-8 and puts null where a value is absent. Reading goes from the file
 * to the parsed JSON, the tool's name, the expectations, the package and then the devices, and a
 * mismatch on the way ends it with EUsage.
 */
#include "cli/report/URunReport.h"

#include "cli/device/UTextEscape.h"
#include "cli/report/UJsonSchema.h"
#include "crypto/USha256.h"
#include "program/UOptionValues.h"
#include "program/UUsageError.h"
#include "stream/UFileStream.h"
#include "stream/UReplaceFile.h"
#include "version/UDeviceVersions.h"

#include <ZarnoVersion.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

namespace {

using TJson = nlohmann::ordered_json;

// Larger than the report of any rack the tool can name.
constexpr std::int64_t MaxReportSize = 64 * 1024 * 1024;

// Never returns, which lets callers use the value they have just tested without an else branch.
[[noreturn]] void Refuse(const std::string& Option, const std::string& Path, const std::string& Why)
{
  throw EUsage(Option + ": " + Path + " " + Why);
}

// The type must match exactly, so a null member is refused just as a missing one is. The result
// refers into Object, which must outlive it.
const nlohmann::json& Member(const nlohmann::json& Object, const char* Name, nlohmann::json::value_t Type,
                             const std::string& Option, const std::string& Path, const std::string& Where)
{
  const auto Found = Object.find(Name);
  if (Found == Object.end() || Found->type() != Type)
    Refuse(Option, Path,
           std::string("is no report of zarno-fwu: ") + Where + " has no " + Name + " of the right type");
  return *Found;
}

}  // namespace

// Fills only File, Sha256 and Size; the fields that describe the package's content keep their
// defaults.
TReportedPackage PackageFileFacts(const std::string& Path)
{
  TReportedPackage Facts;
  TFileStream File(Path);
  TSha256 Hash;
  std::vector<std::uint8_t> Piece(static_cast<std::size_t>(TFileStream::ReadAheadSize));
  // Only the Count bytes just read are hashed, since the last piece is mostly shorter than the
  // buffer. Adding up the same counts makes size and hash speak of the same bytes.
  for (std::int64_t Count; (Count = File.Read(Piece.data(), static_cast<std::int64_t>(Piece.size()))) > 0;) {
    Hash.Update(Piece.data(), static_cast<std::size_t>(Count));
    Facts.Size += Count;
  }
  Facts.Sha256 = TSha256::Hex(Hash.Final());
  Facts.File = File.FullName();
  return Facts;
}

std::string IsoUtcText(std::chrono::system_clock::time_point Time)
{
  using namespace std::chrono;
  // floor drops the fraction and rounds down before 1970 too, where a plain cast would round
  // towards zero. A time of 23:34:45.9 is written as 23:34:45.
  const auto Seconds = floor<std::chrono::seconds>(Time);
  const auto Days = floor<days>(Seconds);
  const year_month_day Date(Days);
  const hh_mm_ss Clock(Seconds - Days);
  char Text[32];
  std::snprintf(Text, sizeof Text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(Date.year()),
                static_cast<unsigned>(Date.month()), static_cast<unsigned>(Date.day()),
                static_cast<int>(Clock.hours().count()), static_cast<int>(Clock.minutes().count()),
                static_cast<int>(Clock.seconds().count()));
  return Text;
}

std::string RunReportText(const TRunFacts& Run, const std::vector<TNamedDevice>& Devices,
                          const std::vector<TDeviceResult>& Results)
{
  // The ordered JSON type keeps the fields in the order they are set below, so moving a line moves
  // its field in the document.
  TJson Json;
  using namespace JsonField;
  Json[Tool] = {{ToolName, FwuProgram}, {ToolVersion, ZarnoVersion::Version}};
  Json[Command] = Run.Command;
  Json[Started] = IsoUtcText(Run.Started);
  Json[Ended] = IsoUtcText(Run.Ended);
  if (Run.Package) {
    const TReportedPackage& P = *Run.Package;
    // JSON text must be UTF-8: the path may hold other bytes and is escaped where needed, while
    // the version is converted from ISO 8859-1.
    Json[Package] = {{File, Utf8OrEscaped(P.File)},
                     {Sha256, P.Sha256},
                     {Type, P.Type},
                     {RemoteName, P.RemoteName},
                     {Version, Latin1ToUtf8(P.Version)},
                     {Size, P.Size},
                     {ImageSize, P.ImageSize}};
  } else {
    Json[Package] = nullptr;
  }
  Json[Verify] = Run.Verify;
  Json[DryRun] = Run.DryRun;
  Json[SkipCurrent] = Run.SkipCurrent;
  // With one expectation set, the other is written as null; with neither, the whole field is null.
  // The 0 only fills the co-processor's place, as just the main numbers are taken.
  if (Run.ExpectMain || Run.ExpectCop)
    Json[Expect] = {{Main, Run.ExpectMain ? TJson(TDeviceVersions{*Run.ExpectMain, 0}.MainNumbers()) : TJson(nullptr)},
                    {Cop, Run.ExpectCop ? TJson(*Run.ExpectCop) : TJson(nullptr)}};
  else
    Json[Expect] = nullptr;
  Json[MaxFailed] = JsonTextOrNull(Run.MaxFailed);
  Json[Waves] = TJson::array();
  for (std::size_t Number = 0; Number < Run.Waves.size(); ++Number) {
    const TRunFacts::TWave& W = Run.Waves[Number];
    // Waves are numbered from 1 in the document, from 0 in the vector.
    Json[Waves].push_back({{Wave, Number + 1},
                           {JsonField::Devices, W.Devices},
                           {Started, W.Started ? TJson(IsoUtcText(*W.Started)) : TJson(nullptr)},
                           {Ended, W.Ended ? TJson(IsoUtcText(*W.Ended)) : TJson(nullptr)},
                           {Failed, W.Failed}});
  }
  Json[StoppedAfterWave] = Run.StoppedAfterWave ? TJson(*Run.StoppedAfterWave) : TJson(nullptr);
  Json[JsonField::Devices] = TJson::array();
  // Results are matched to devices by position alone, and the shorter list ends the loop.
  for (std::size_t Device = 0; Device < Devices.size() && Device < Results.size(); ++Device)
    Json[JsonField::Devices].push_back(DeviceJson(Results[Device], &Devices[Device]));
  // The replace handler puts U+FFFD for bytes that are not UTF-8; the default one would throw and
  // cost the whole report.
  return Json.dump(2, ' ', false, TJson::error_handler_t::replace) + "\n";
}

std::string WriteRunReport(const std::string& Path, const TRunFacts& Run, const std::vector<TNamedDevice>& Devices,
                           const std::vector<TDeviceResult>& Results)
{
  // Going through u8string makes the path count as UTF-8 on every platform, whatever the system's
  // narrow encoding is.
  return ReplaceFileContent(std::filesystem::path(std::u8string(Path.begin(), Path.end())),
                            RunReportText(Run, Devices, Results));
}

TFailedDevices ReadFailedDevices(const std::string& Path, const std::string& Option)
{
  std::string Text;
  try {
    TFileStream File(Path);
    const std::int64_t Size = File.Size();
    // Tested before the resize, so that a huge file is refused without first taking its size in
    // memory.
    if (Size > MaxReportSize)
      Refuse(Option, Path, "is larger than any report of zarno-fwu");
    Text.resize(static_cast<std::size_t>(Size));
    // Cuts the text to the bytes really read, in case the file became shorter after its size was
    // taken.
    Text.resize(static_cast<std::size_t>(File.Read(Text.data(), Size)));
  } catch (const EUsage&) {
    // The refusal for size is thrown inside this try; passing it on unchanged keeps the handler
    // below from putting the option's name in front twice.
    throw;
  } catch (const std::exception& Error) {
    throw EUsage(Option + ": " + Error.what());
  }
  nlohmann::json Json;
  try {
    Json = nlohmann::json::parse(Text);
  } catch (const nlohmann::json::exception& Error) {
    Refuse(Option, Path, std::string("is not valid JSON: ") + Error.what());
  }
  using TType = nlohmann::json::value_t;
  // The lookups below expect an object, while valid JSON may also be an array or a bare number.
  if (!Json.is_object())
    Refuse(Option, Path, "is no report of zarno-fwu: it is no JSON object");
  const std::string Top = "the report";
  using namespace JsonField;
  const auto& ReportTool = Member(Json, Tool, TType::object, Option, Path, Top);
  if (Member(ReportTool, ToolName, TType::string, Option, Path, "its tool") != FwuProgram)
    Refuse(Option, Path, "is no report of zarno-fwu: its tool is another");
  // Read ahead of the devices because it decides whether "done" was good enough for them.
  const bool Verified = Member(Json, Verify, TType::boolean, Option, Path, Top).get<bool>();

  TFailedDevices Failed;
  Failed.Verify = Verified;
  // "expect" is null when the run expected nothing, and reports written
  // before it have none: those runs expected new versions.
  if (const auto ReportExpect = Json.find(Expect); ReportExpect != Json.end() && ReportExpect->is_object()) {
    if (const auto ExpectMain = ReportExpect->find(Main); ExpectMain != ReportExpect->end() && !ExpectMain->is_null()) {
      // A value that is no string becomes an empty optional, and so meets the same refusal as text
      // that is no version.
      Failed.ExpectMain = ExpectMain->is_string() ? ReadVersionText(ExpectMain->get<std::string>()) : std::nullopt;
      if (!Failed.ExpectMain)
        Refuse(Option, Path, "is no report of zarno-fwu: its expected main version is no version such as 2.2.0");
    }
    if (const auto ExpectCop = ReportExpect->find(Cop); ExpectCop != ReportExpect->end() && !ExpectCop->is_null()) {
      // The type is tested first: get<int> on a string would throw a JSON exception, not the
      // EUsage that callers are promised. 255 is taken, 256 refused.
      if (!ExpectCop->is_number_integer() || ExpectCop->get<int>() < 0 || ExpectCop->get<int>() > 255)
        Refuse(Option, Path, "is no report of zarno-fwu: its expected co-processor version is no number 0 to 255");
      Failed.ExpectCop = ExpectCop->get<int>();
    }
  }
  const auto ReportPackage = Json.find(Package);
  // A null or absent package is no error and leaves Failed.Package empty, as for a report of the
  // "versions" command.
  if (ReportPackage != Json.end() && ReportPackage->is_object()) {
    TReportedPackage Reported;
    Reported.File = Member(*ReportPackage, File, TType::string, Option, Path, "its package").get<std::string>();
    Reported.Sha256 = Member(*ReportPackage, Sha256, TType::string, Option, Path, "its package").get<std::string>();
    Failed.Package = Reported;
  }
  for (const nlohmann::json& Device : Member(Json, Devices, TType::array, Option, Path, Top)) {
    if (!Device.is_object())
      Refuse(Option, Path, "is no report of zarno-fwu: a device is no JSON object");
    const std::string Host = Member(Device, JsonField::Host, TType::string, Option, Path, "a device").get<std::string>();
    const std::string Ended = Member(Device, JsonField::Outcome, TType::string, Option, Path, "a device").get<std::string>();
    ++Failed.Devices;
    // In a run that verified, a device that ended "done" is taken again, as its new version was
    // never confirmed; without verifying, "done" is a success. An outcome word unknown here counts
    // as not succeeded.
    const bool Succeeded =
        Ended == OutcomeName(TOutcome::Verified) || (Ended == OutcomeName(TOutcome::Done) && !Verified) ||
        Ended == OutcomeName(TOutcome::Current);
    // Hosts keep the order of the report, and a host listed twice there is listed twice here.
    if (!Succeeded)
      Failed.Hosts.push_back(Host);
  }
  return Failed;
}
