/*
 * Writes results and wave events as compact JSON, one object to a line. The device lines start
 * from DeviceJson, which decides their fields and order; the wave lines are built here. Each is
 * flushed at once, so a script reading a pipe need not wait for the run to end.
 */
#include "cli/report/UJsonReport.h"

#include "cli/report/UJsonSchema.h"

#include <nlohmann/json.hpp>

std::string JsonResultLine(const TDeviceResult& Result)
{
  // An indent of -1 keeps the object on one line; with replace, dump writes U+FFFD for invalid
  // UTF-8 where its default would throw.
  return DeviceJson(Result).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string JsonNotProbedLine(const std::string& Host, const std::string& Error)
{
  TDeviceResult Result;
  Result.Host = Host;
  Result.Error = Error;
  nlohmann::ordered_json Line = DeviceJson(Result);
  // Assigning to a key already there replaces its value in place, so the field order stays.
  Line[JsonField::Step] = JsonName::ProbeStep;
  Line[JsonField::Outcome] = JsonName::NotProbed;
  return Line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TJsonReport::Finished(std::size_t, const TDeviceResult& Result) { FOut << JsonResultLine(Result) << std::endl; }

void TJsonReport::WaveBegun(const TWaveEvent& Wave)
{
  const nlohmann::ordered_json Line = {
      {JsonField::Wave, Wave.Wave}, {JsonField::Event, JsonEvent::Start}, {JsonField::Devices, Wave.Devices}};
  FOut << Line.dump() << std::endl;
}

void TJsonReport::WaveEnded(const TWaveEvent& Wave)
{
  const nlohmann::ordered_json Line = {{JsonField::Wave, Wave.Wave},     {JsonField::Event, JsonEvent::End},
                                       {JsonField::Devices, Wave.Devices}, {JsonField::Failed, Wave.Failed},
                                       {JsonField::Stops, Wave.Stops}};
  FOut << Line.dump() << std::endl;
}
