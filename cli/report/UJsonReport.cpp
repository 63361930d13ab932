#include "cli/report/UJsonReport.h"

#include "cli/report/UJsonSchema.h"

std::string JsonResultLine(const TDeviceResult& Result)
{
  return DeviceJson(Result).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TJsonReport::Finished(std::size_t, const TDeviceResult& Result) { FOut << JsonResultLine(Result) << std::endl; }
