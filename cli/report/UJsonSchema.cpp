/*
 * Turns device results into JSON and gives steps and outcomes their written names. DeviceJson
 * assembles the object, with VersionsJson for the two version fields and JsonTextOrNull for texts
 * that may be empty. An ordered_json keeps its keys as inserted, so the order of the assignments
 * is the order of the output and has to agree with JsonDeviceFields and ReportDeviceFields.
 */
#include "cli/report/UJsonSchema.h"

#include "cli/device/UTextEscape.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using TJson = nlohmann::ordered_json;

TJson VersionsJson(const std::optional<TDeviceVersions>& Versions)
{
  if (!Versions)
    return nullptr;
  // When Old() holds, main is null but cop is still written, which differs from the plain null of
  // versions that were not read.
  return {{JsonField::Main, Versions->Old() ? TJson(nullptr) : TJson(Versions->MainText())},
          {JsonField::Cop, Versions->Cop}};
}

}  // namespace

const char* StepName(TStep Step)
{
  // Without a default, a compiler can warn about a step that has no case here; such a value would
  // get the empty name.
  switch (Step) {
  case TStep::Versions:
    return "versions";
  case TStep::Connect:
    return "connect";
  case TStep::Upload:
    return "upload";
  case TStep::Confirm:
    return "confirm";
  case TStep::Verify:
    return "verify";
  }
  return "";
}

const char* OutcomeName(TOutcome Outcome)
{
  switch (Outcome) {
  case TOutcome::Done:
    return "done";
  case TOutcome::Failed:
    return "failed";
  case TOutcome::Cancelled:
    return "cancelled";
  case TOutcome::Verified:
    return "verified";
  case TOutcome::Current:
    return "current";
  case TOutcome::NotStarted:
    return "not-started";
  case TOutcome::WouldSend:
    return "would-send";
  case TOutcome::Found:
    return "found";
  }
  return "";
}

TJson JsonTextOrNull(const std::string& Text) { return Text.empty() ? TJson(nullptr) : TJson(Utf8OrEscaped(Text)); }

TJson DeviceJson(const TDeviceResult& Result, const TNamedDevice* Device)
{
  TJson Json;
  Json[JsonField::Host] = Utf8OrEscaped(Device ? Device->Host : Result.Host);
  if (Device)
    Json[JsonField::Address] = Device->Address ? TJson(AddressText(*Device->Address)) : TJson(nullptr);
  // A device that was not started reached no step.
  Json[JsonField::Step] = Result.Outcome == TOutcome::NotStarted ? TJson(nullptr) : TJson(StepName(Result.Step));
  Json[JsonField::Outcome] = OutcomeName(Result.Outcome);
  Json[JsonField::Versions] = VersionsJson(Result.Versions);
  Json[JsonField::VersionsAfter] = VersionsJson(Result.VersionsAfter);
  Json[JsonField::Bytes] = Result.Bytes;
  // Rounded to milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
  Json[JsonField::Seconds] = std::round(Result.Seconds * 1000.0) / 1000.0;
  Json[JsonField::Tries] = Result.Tries;
  Json[JsonField::Error] = JsonTextOrNull(Result.Error);
  Json[JsonField::Detail] = JsonTextOrNull(Result.Detail);
  // The address of this PC that reached the device, where known (scan, send).
  Json[JsonField::LocalAddress] = JsonTextOrNull(Result.LocalAddress);
  // Waves count from 1, so 0 stands for no wave and is written as null.
  Json[JsonField::Wave] = Result.Wave > 0 ? TJson(Result.Wave) : TJson(nullptr);
  return Json;
}
