#include "cli/report/UJsonReport.h"

#include "cli/device/UTextEscape.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

nlohmann::ordered_json TextOrNull(const std::string& Text)
{
  return Text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(Utf8OrEscaped(Text));
}

nlohmann::ordered_json VersionsJson(const std::optional<TDeviceVersions>& Versions)
{
  if (!Versions)
    return nullptr;
  const TDeviceVersions& V = *Versions;
  return {{"main", V.Old() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(V.MainText())}, {"cop", V.Cop}};
}

}  // namespace

std::string JsonResultLine(const TDeviceResult& Result)
{
  nlohmann::ordered_json Line;
  Line["host"] = Utf8OrEscaped(Result.Host);
  Line["step"] = StepName(Result.Step);
  Line["outcome"] = OutcomeName(Result.Outcome);
  Line["versions"] = VersionsJson(Result.Versions);
  // Only where they were read again: send --verify.
  if (Result.VersionsAfter)
    Line["versions_after"] = VersionsJson(Result.VersionsAfter);
  Line["bytes"] = Result.Bytes;
  Line["seconds"] = std::round(Result.Seconds * 1000.0) / 1000.0;
  Line["tries"] = Result.Tries;
  Line["error"] = TextOrNull(Result.Error);
  Line["detail"] = TextOrNull(Result.Detail);

  // The address of this PC that reached the device, where known (scan, send).
  if (!Result.LocalAddress.empty())
    Line["local_address"] = Result.LocalAddress;
  return Line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string JsonNotProbedLine(const std::string& Host, const std::string& Error)
{
  nlohmann::ordered_json Line;
  Line["host"] = Utf8OrEscaped(Host);
  Line["step"] = "probe";
  Line["outcome"] = "not_probed";
  Line["error"] = Utf8OrEscaped(Error);
  return Line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TJsonReport::Finished(std::size_t, const TDeviceResult& Result) { FOut << JsonResultLine(Result) << std::endl; }
