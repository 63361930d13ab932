/*
 * Reads the sizes of --waves and the limit of --max-failed through one shared reader, ReadSize,
 * which checks the form only; each caller then applies its own range. WaveCounts turns the sizes
 * into device counts, and TooManyFailures holds a wave's failures against the limit.
 */
#include "cli/run/UWavePlan.h"

#include "cli/device/UTextEscape.h"
#include "program/UUsageError.h"

#include <algorithm>

namespace {

// Digits, with a % after them when Percent is allowed; nothing when the text is no such thing.
std::optional<TWaveSize> ReadSize(const std::string& Text)
{
  TWaveSize Size;
  std::string Digits = Text;
  if (!Digits.empty() && Digits.back() == '%') {
    Size.Percent = true;
    Digits.pop_back();
  }
  // Six digits at most keep std::stoi within int; signs, blanks and a lone % are refused here.
  if (Digits.empty() || Digits.size() > 6 || Digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  Size.Value = std::stoi(Digits);
  return Size;
}

}  // namespace

std::vector<TWaveSize> ParseWaves(const std::string& Text)
{
  const auto Refuse = [&] {
    throw EUsage("--waves takes sizes such as 1,10%,50% (counts from 1, percentages from 1% to 100%), not \"" +
                 PrintableText(Text) + "\"");
  };
  std::vector<TWaveSize> Sizes;
  std::size_t Begin = 0;
  for (;;) {
    const std::size_t End = Text.find(',', Begin);
    const std::optional<TWaveSize> Size = ReadSize(Text.substr(Begin, End == std::string::npos ? End : End - Begin));
    if (!Size || Size->Value < 1 || (Size->Percent && Size->Value > 100))
      Refuse();
    Sizes.push_back(*Size);
    if (End == std::string::npos)
      return Sizes;
    Begin = End + 1;
  }
}

std::vector<std::size_t> WaveCounts(const std::vector<TWaveSize>& Sizes, std::size_t Devices)
{
  std::vector<std::size_t> Counts;
  std::size_t Left = Devices;
  // The index stays on the last size once there: sizes 1,3 for 8 devices give 1, 3, 3, 1. A count
  // of 0 would never lower Left, so sizes must be at least 1, as ParseWaves ensures.
  for (std::size_t Index = 0; Left > 0; Index = std::min(Index + 1, Sizes.empty() ? 0 : Sizes.size() - 1)) {
    std::size_t Count = Left;
    if (!Sizes.empty()) {
      const TWaveSize& Size = Sizes[Index];
      const auto Value = static_cast<std::size_t>(Size.Value);
      // A percentage is of all devices, not of those left: 10% of 25 is (250 + 99) / 100 = 3.
      Count = Size.Percent ? std::max<std::size_t>((Devices * Value + 99) / 100, 1) : Value;
    }
    Count = std::min(Count, Left);
    Counts.push_back(Count);
    Left -= Count;
  }
  return Counts;
}

TWaveSize ParseMaxFailed(const std::string& Text)
{
  const std::optional<TWaveSize> Limit = ReadSize(Text);
  if (!Limit || (Limit->Percent && Limit->Value > 100))
    throw EUsage("--max-failed takes a count from 0 or a percentage from 0% to 100% of a wave's devices, not \"" +
                 PrintableText(Text) + "\"");
  return *Limit;
}

bool TooManyFailures(const TWaveSize& Limit, std::size_t Failures, std::size_t WaveDevices)
{
  // Multiplied out instead of divided, so nothing is rounded: at 10% of 25 devices, 2 failures
  // pass (200 against 250) and 3 do not.
  if (Limit.Percent)
    return Failures * 100 > static_cast<std::size_t>(Limit.Value) * WaveDevices;
  return Failures > static_cast<std::size_t>(Limit.Value);
}
