// A stand-in for Windows' netsh.exe in the check of the installer under Wine,
// which has no firewall: it keeps the rules that "netsh advfirewall firewall
// add rule" and "delete rule" would change in the text file that
// ZARNO_NETSH_RULES names, one rule a line, its fields (name=..., dir=...,
// program=...) separated by tabs, and answers with netsh's exit status: 0,
// or 1 when no rule matched a deletion or the command is not one of those.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TRule = std::vector<std::string>;  // "key=value" fields

std::string Lower(std::string Text)
{
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::tolower(C); });
  return Text;
}

// A deletion's criterion holds when the rule has that field with that value;
// netsh compares keys, names and program paths without regard to case.
bool Matches(const TRule& Rule, const TRule& Criteria)
{
  return std::all_of(Criteria.begin(), Criteria.end(), [&](const std::string& Criterion) {
    return std::any_of(Rule.begin(), Rule.end(),
                       [&](const std::string& Field) { return Lower(Field) == Lower(Criterion); });
  });
}

std::vector<TRule> ReadRules(const std::string& Path)
{
  std::vector<TRule> Rules;
  std::ifstream In(Path, std::ios::binary);
  for (std::string Line; std::getline(In, Line);) {
    if (!Line.empty() && Line.back() == '\r')
      Line.pop_back();
    TRule Rule;
    for (std::size_t Start = 0, Tab;; Start = Tab + 1) {
      Tab = Line.find('\t', Start);
      Rule.push_back(Line.substr(Start, Tab - Start));
      if (Tab == std::string::npos)
        break;
    }
    Rules.push_back(Rule);
  }
  return Rules;
}

void WriteRules(const std::string& Path, const std::vector<TRule>& Rules)
{
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  for (const TRule& Rule : Rules) {
    for (std::size_t I = 0; I < Rule.size(); ++I)
      Out << (I ? "\t" : "") << Rule[I];
    Out << '\n';
  }
}

}  // namespace

int main(int argc, char** argv)
{
  const char* Path = std::getenv("ZARNO_NETSH_RULES");
  const std::vector<std::string> Arguments(argv + 1, argv + argc);
  if (!Path || Arguments.size() < 4 || Lower(Arguments[0]) != "advfirewall" || Lower(Arguments[1]) != "firewall" ||
      Lower(Arguments[3]) != "rule") {
    std::puts("The following command was not found.");
    return 1;
  }
  const std::string Verb = Lower(Arguments[2]);
  const TRule Fields(Arguments.begin() + 4, Arguments.end());
  std::vector<TRule> Rules = ReadRules(Path);
  if (Verb == "add") {
    Rules.push_back(Fields);
    WriteRules(Path, Rules);
    std::puts("Ok.");
    return 0;
  }
  if (Verb == "delete") {
    const auto Kept =
        std::remove_if(Rules.begin(), Rules.end(), [&](const TRule& Rule) { return Matches(Rule, Fields); });
    const auto Deleted = std::distance(Kept, Rules.end());
    if (Deleted == 0) {
      std::puts("No rules match the specified criteria.");
      return 1;
    }
    Rules.erase(Kept, Rules.end());
    WriteRules(Path, Rules);
    std::printf("Deleted %d rule(s).\nOk.\n", static_cast<int>(Deleted));
    return 0;
  }
  std::puts("The following command was not found.");
  return 1;
}
