/*
 * Draws the live display: a block of lines for the devices at work, rewritten in place below the
 * lines that last. Events mostly just change state: FLive holds each device's step and its start,
 * and FEnded queues the lasting lines until the next Redraw prints them. FDrawn remembers how many
 * lines the block took, so nothing else may write to the terminal between two redraws. End removes
 * the block and prints the table and the summary.
 */
#include "cli/report/UTerminalReport.h"

#include "cli/device/UTextEscape.h"
#include "cli/report/UJsonSchema.h"
#include "cli/report/UReportText.h"
#include "upload/UProgressMonitor.h"

#include <algorithm>
#include <cstdio>

namespace {

// Pads every column but the last to its widest cell, two spaces apart.
std::string Table(const std::vector<std::vector<std::string>>& Rows)
{
  std::vector<std::size_t> Widths;
  for (const auto& Row : Rows)
    for (std::size_t Column = 0; Column < Row.size(); ++Column) {
      // Taking the larger of the two sizes means that a short row never cuts off the widths found
      // so far.
      Widths.resize(std::max(Widths.size(), Row.size()));
      Widths[Column] = std::max(Widths[Column], Row[Column].size());
    }
  std::string Text;
  for (const auto& Row : Rows) {
    std::string Line;
    for (std::size_t Column = 0; Column < Row.size(); ++Column) {
      Line += Row[Column];
      if (Column + 1 < Row.size())
        Line += std::string(Widths[Column] - Row[Column].size() + 2, ' ');
    }
    // An empty last cell, such as ERROR on success, would leave padding at the line's end. For a
    // line of blanks only, npos + 1 is 0 and the whole line goes.
    Line.erase(Line.find_last_not_of(' ') + 1);
    Text += Line + "\n";
  }
  return Text;
}

std::string Seconds(double Value)
{
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.2f s", Value);
  return Text;
}

}  // namespace

TTerminalReport::TTerminalReport(std::ostream& Out, std::vector<std::string> Hosts,
                                 std::vector<const TStream*> Images, TTerminalSize Size, TSummaryText Summary)
    : FOut(Out), FSummary(Summary), FImages(std::move(Images)), FSize(Size), FLive(Hosts.size())
{
  // Hosts are made printable before they are measured, because escaping can lengthen them and the
  // column must fit what is printed.
  for (const std::string& Host : Hosts) {
    FHosts.push_back(PrintableText(Host));
    FHostWidth = std::max(FHostWidth, FHosts.back().size());
  }
}

void TTerminalReport::StepBegun(std::size_t Device, TStep Step)
{
  FLive[Device].Step = Step;
  // The clock starts anew with every step, so the elapsed time on the live line belongs to the
  // current step, not to the whole device.
  FLive[Device].StepStart = TClock::now();
}

void TTerminalReport::Retrying(std::size_t Device, const TDeviceResult& Failed, int NextTry, int Tries)
{
  // A lasting line too; the live line waits for the next try's step.
  FEnded.push_back(HostColumn(FHosts[Device]) + PrintableText(RetryText(Failed, NextTry, Tries)));
  // Without a step, Redraw leaves the device out of the block, and LiveLine is not called to read
  // an empty optional.
  FLive[Device].Step.reset();
}

void TTerminalReport::Finished(std::size_t Device, const TDeviceResult& Result)
{
  // The step stays set after the end, so this flag is what takes the device out of the block.
  FLive[Device].Finished = true;
  // Printed once, above the live block: it may wrap.
  FEnded.push_back(HostColumn(FHosts[Device]) + PrintableText(ResultText(Result) + TriesText(Result)));
}

// Lasting lines, above the live block.
void TTerminalReport::WaveBegun(const TWaveEvent& Wave) { FEnded.push_back(WaveBegunText(Wave)); }

void TTerminalReport::WaveEnded(const TWaveEvent& Wave)
{
  FEnded.push_back(WaveEndedText(Wave));
  // Prints the wave's end at once, together with the device lines queued before it.
  Redraw(false);
}

void TTerminalReport::End(const std::vector<TDeviceResult>& Results)
{
  // Clears the live block and prints the queued lines first; otherwise the table would land below
  // a stale block.
  Redraw(true);
  // A run without images only asked for versions, and this picks the columns.
  const bool Versions = FImages.empty();
  std::vector<std::vector<std::string>> Rows;
  // A scan's devices: the address of this PC that reached each.
  const bool Reached = std::any_of(Results.begin(), Results.end(),
                                   [](const TDeviceResult& R) { return !R.LocalAddress.empty(); });
  if (Versions && Reached)
    Rows.push_back({"HOST", "OUTCOME", "MAIN FIRMWARE", "CO-PROCESSOR", "REACHED FROM", "ERROR"});
  else if (Versions)
    Rows.push_back({"HOST", "OUTCOME", "MAIN FIRMWARE", "CO-PROCESSOR", "ERROR"});
  else
    Rows.push_back({"HOST", "OUTCOME", "STEP", "BYTES", "TIME", "RATE", "ERROR"});
  // Each branch must give its cells in the number and order of the matching heading above. A rate
  // is shown for Done alone, and a device that was not started shows a dash for its step.
  for (const TDeviceResult& R : Results) {
    if (Versions && Reached)
      Rows.push_back({PrintableText(R.Host), OutcomeName(R.Outcome), R.Versions ? R.Versions->MainText() : "-",
                      R.Versions ? std::to_string(R.Versions->Cop) : "-",
                      R.LocalAddress.empty() ? "-" : R.LocalAddress, PrintableText(R.Error)});
    else if (Versions)
      Rows.push_back({PrintableText(R.Host), OutcomeName(R.Outcome), R.Versions ? R.Versions->MainText() : "-",
                      R.Versions ? std::to_string(R.Versions->Cop) : "-", PrintableText(R.Error)});
    else
      Rows.push_back({PrintableText(R.Host), OutcomeName(R.Outcome),
                      R.Outcome == TOutcome::NotStarted ? "-" : StepName(R.Step), std::to_string(R.Bytes),
                      Seconds(R.Seconds), R.Outcome == TOutcome::Done ? RateText(R.Bytes, R.Seconds) : "-",
                      PrintableText(R.Error)});
  }
  FOut << "\n" << Table(Rows) << FSummary(Results) << std::endl;
}

// The live block is the last lines on the screen: go back to its first line,
// clear to the end, print what ended since, then the block anew.
void TTerminalReport::Redraw(bool Final)
{
  std::string Text;
  // Moves up FDrawn lines, returns to the first column and clears to the end of the screen. It is
  // skipped at 0, since common terminals take a count of 0 as 1 and a lasting line would be wiped.
  if (FDrawn > 0)
    Text += "\x1b[" + std::to_string(FDrawn) + "A\r\x1b[J";
  for (const std::string& Line : FEnded)
    Text += Line + "\n";
  // Emptied once copied into Text, so that each lasting line is printed a single time.
  FEnded.clear();
  FDrawn = 0;
  if (!Final) {
    // Lines that scrolled off the top could not be redrawn: the block keeps
    // to the screen and counts the rest.
    const auto Room = static_cast<std::size_t>(std::max(FSize.Rows - 2, 1));
    std::vector<std::size_t> Busy;
    for (std::size_t Device = 0; Device < FLive.size(); ++Device)
      if (FLive[Device].Step && !FLive[Device].Finished)
        Busy.push_back(Device);
    // When not all fit, one line is given up for the count. With 24 rows Room is 22: 22 busy
    // devices are all shown, while 30 give 21 lines and "... and 9 more at work", again 22 lines.
    const std::size_t Shown = Busy.size() > Room ? Room - 1 : Busy.size();
    for (std::size_t I = 0; I < Shown; ++I)
      Text += LiveLine(Busy[I]) + "\n";
    FDrawn = static_cast<int>(Shown);
    if (Shown < Busy.size()) {
      Text += Fit("  ... and " + std::to_string(Busy.size() - Shown) + " more at work") + "\n";
      // The counting line is part of the block and must be gone back over as well.
      ++FDrawn;
    }
  }
  // Sent as one string and flushed, so that the cleared block and its new lines reach the terminal
  // together, with less flicker.
  FOut << Text << std::flush;
}

std::string TTerminalReport::LiveLine(std::size_t Device) const
{
  const TLive& Live = FLive[Device];
  const double Elapsed = std::chrono::duration<double>(TClock::now() - Live.StepStart).count();
  std::string Line = HostColumn(FHosts[Device]);
  // Needs a step to be set; Redraw passes only devices that have one.
  switch (*Live.Step) {
  case TStep::Versions:
    Line += "asking for the versions";
    break;
  case TStep::Connect:
    Line += "connecting";
    break;
  case TStep::Verify:
    Line += "asking for the versions again, until they change (" + Seconds(Elapsed) + ")";
    break;
  case TStep::Upload:
  case TStep::Confirm: {
    const std::int64_t Size = FImages[Device]->Size();
    // Held to Size, so a position past the end still reads as a full image.
    const std::int64_t Taken = std::min(FImages[Device]->Position(), Size);
    const int Percent = ProgressTick(Size, Taken).Percent;
    // The whole image has been read here, but the device has not answered yet, so a rate would
    // only sink while waiting.
    if (Taken >= Size)
      Line += "100%  " + SizeText(Size) + "  waiting for the device to confirm";
    else
      Line += std::to_string(Percent) + "%  " + SizeText(Taken) + " of " + SizeText(Size) + "  " +
              RateText(Taken, Elapsed);
    break;
  }
  }
  return Fit(Line);
}

std::string TTerminalReport::HostColumn(const std::string& Host) const
{
  // Host must be one of FHosts: a name longer than FHostWidth would make the unsigned difference
  // wrap round to a huge padding.
  return "  " + Host + std::string(FHostWidth - Host.size() + 2, ' ');
}

// A line wider than the terminal would wrap and throw the count of lines to
// go back over.
std::string TTerminalReport::Fit(std::string Line) const
{
  // Leaves the last column free, so 80 columns give 79, and never goes below 10. The length is
  // counted in bytes.
  const auto Width = static_cast<std::size_t>(std::max(FSize.Columns - 1, 10));
  if (Line.size() > Width)
    Line.resize(Width);
  return Line;
}
