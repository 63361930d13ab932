/*
 * Writes each device's result as one JSON object on a line of its own, flushed as soon as the
 * device has finished.
 */
#include "cli/UJsonReport.h"

#include "cli/UTextEscape.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

nlohmann::ordered_json TextOrNull(const std::string& Text)
{
  // An empty text means there is nothing to tell, and becomes null instead of "".
  return Text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(Utf8OrEscaped(Text));
}

}  // namespace

std::string JsonResultLine(const TDeviceResult& Result)
{
  nlohmann::ordered_json Line;
  Line["host"] = Utf8OrEscaped(Result.Host);
  Line["step"] = StepName(Result.Step);
  Line["outcome"] = OutcomeName(Result.Outcome);
  if (Result.Versions) {
    const TDeviceVersions& V = *Result.Versions;
    Line["versions"] = {{"main", V.Old() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(V.MainText())}, {"cop", V.Cop}};
  } else {
    Line["versions"] = nullptr;
  }
  Line["bytes"] = Result.Bytes;
  // Rounded to milliseconds: 1.23456 gives 1.235.
  Line["seconds"] = std::round(Result.Seconds * 1000.0) / 1000.0;
  Line["tries"] = Result.Tries;
  Line["error"] = TextOrNull(Result.Error);
  Line["detail"] = TextOrNull(Result.Detail);
  // The indent of -1 keeps the object on one line; the replace handler puts U+FFFD for invalid
  // UTF-8 where the default would throw.
  return Line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TJsonReport::Finished(std::size_t, const TDeviceResult& Result) { FOut << JsonResultLine(Result) << std::endl; }
