// zarno-fwu run in the test's own process, on streams the test reads.
#pragma once

#include "cli/commands/UFwuProgram.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

struct TFwuRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Host names are looked up through LookUp.
inline TFwuRun RunFwuForTest(const std::vector<std::string>& Arguments, TCancel* Cancel = nullptr,
                             std::optional<TTerminalSize> Terminal = std::nullopt,
                             const TNameLookUp& LookUp = SystemNameLookUp)
{
  std::ostringstream Out;
  std::ostringstream Err;
  TCancel Unused;
  TFwuRun Run;
  Run.Status = RunFwu(Arguments, {Out, Err, Terminal}, Cancel ? *Cancel : Unused, LookUp);
  Run.Out = Out.str();
  Run.Err = Err.str();
  return Run;
}

// Each line of Out parsed as JSON; raises on a line that is not.
inline std::vector<nlohmann::json> JsonLines(const std::string& Out)
{
  std::vector<nlohmann::json> Lines;
  std::istringstream In(Out);
  for (std::string Line; std::getline(In, Line);)
    Lines.push_back(nlohmann::json::parse(Line));
  return Lines;
}
