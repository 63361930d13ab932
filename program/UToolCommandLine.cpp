#include "program/UToolCommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>

void AddVersionFlag(CLI::App& App)
{
  App.set_version_flag("--version", App.get_name() + " (" + ProductVersion + ")", "Print the version and exit");
}

std::optional<int> ParseToolCommandLine(CLI::App& App, const std::vector<std::string>& Arguments,
                                        std::ostream& Out, std::ostream& Err)
{
  // As the program got them, so that CLI11 names stray arguments in their order.
  std::vector<const char*> Argv{App.get_name().c_str()};
  for (const std::string& Argument : Arguments)
    Argv.push_back(Argument.c_str());
  // Stray arguments are named here, one at a time, in the order given. A
  // path such as /data/p.fwu is an argument on Windows too, not an option.
  App.allow_extras();
  App.allow_windows_style_options(false);
  for (CLI::App* Command : App.get_subcommands([](CLI::App*) { return true; })) {
    Command->allow_extras();
    Command->allow_windows_style_options(false);
  }
  try {
    App.parse(static_cast<int>(Argv.size()), Argv.data());
    std::vector<std::string> Stray = App.remaining();
    for (const CLI::App* Command : App.get_subcommands())
      if (Stray.empty())
        Stray = Command->remaining();
    if (Stray.empty())
      return std::nullopt;
    const std::string& First = Stray.front();
    return ReportUsageError(App.get_name(),
                            (First.size() > 1 && First[0] == '-' ? "unknown option " : "unexpected argument ") + First,
                            Err);
  } catch (const CLI::CallForHelp&) {
    Out << App.help() << std::flush;  // the help of the command named, if any
  } catch (const CLI::CallForAllHelp&) {
    Out << App.help("", CLI::AppFormatMode::All) << std::flush;
  } catch (const CLI::CallForVersion& Version) {
    Out << Version.what() << std::endl;
  } catch (const CLI::ParseError& Error) {
    return ReportUsageError(App.get_name(), Error.what(), Err);
  }
  return 0;
}

int ReportUsageError(const std::string& Program, std::string Problem, std::ostream& Err)
{
  std::replace(Problem.begin(), Problem.end(), '\n', ' ');
  Err << Program << ": " << Problem << " (see " << Program << " --help)" << std::endl;
  return 2;
}
