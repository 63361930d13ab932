// A report that cannot be written (a closed pipe, a full disk, a closed
// standard output) cuts no upload: every device runs to its end, the loss is
// one line on standard error, and the exit status is 1.
#include "tests/cli/support/UDeviceRack.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/UTempFolder.h"
#include "tests/support/UUnderWine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <streambuf>
#include <system_error>

namespace {

using namespace std::chrono_literals;

// Takes Room bytes, then fails every write as a pipe without a reader does.
class TFailingOutput : public std::streambuf {
public:
  explicit TFailingOutput(std::size_t Room) : FRoom(Room) {}
  std::string Taken;

protected:
  int_type overflow(int_type C) override
  {
    if (traits_type::eq_int_type(C, traits_type::eof()))
      return traits_type::not_eof(C);
    const char Byte = traits_type::to_char_type(C);
    return xsputn(&Byte, 1) == 1 ? C : traits_type::eof();
  }
  std::streamsize xsputn(const char* Text, std::streamsize Count) override
  {
    const auto Fits = std::min<std::streamsize>(Count, static_cast<std::streamsize>(FRoom - Taken.size()));
    Taken.append(Text, static_cast<std::size_t>(Fits));
    if (Fits < Count)
      errno = EPIPE;
    return Fits;
  }

private:
  std::size_t FRoom;
};

struct TLostReport {
  const char* Name;
  std::vector<std::string> Options;
  std::size_t Room;  // bytes written before the output fails
  bool Terminal = false;
};

class FwuLostReport : public testing::TestWithParam<TLostReport> {};

// Wine binds a UDP socket asked for another loopback address to every
// address, so simulated devices there cannot share a port on addresses of
// their own: under Wine the rack is one device on 127.0.0.1.
int RackSize() { return UnderWine() ? 1 : 3; }
int RackFirst(int Elsewhere) { return UnderWine() ? 1 : Elsewhere; }

// The one line on standard error.
std::string LostReportLine()
{
  return "zarno-fwu: cannot write the report: " + std::generic_category().message(EPIPE) +
         "; the devices run on to their end, and the exit status is 1\n";
}

TEST_P(FwuLostReport, EveryDeviceRunsToItsEndAndTheRunEndsWithOne)
{
  TTempFolder Folder;
  TDeviceRack Rack(RackSize(), RackFirst(181), Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "p.fwu", 200000);
  std::vector<std::string> Arguments{"send", Package.Path.string(), "--ftp-port", std::to_string(Rack.FtpPort())};
  for (int Device = 0; Device < RackSize(); ++Device)
    Arguments.push_back(Rack.Host(Device));
  Arguments.insert(Arguments.end(), GetParam().Options.begin(), GetParam().Options.end());
  TFailingOutput Failing(GetParam().Room);
  std::ostream Out(&Failing);
  std::ostringstream Err;
  TCancel Cancel;
  const std::optional<TTerminalSize> Terminal =
      GetParam().Terminal ? std::optional<TTerminalSize>(TTerminalSize{}) : std::nullopt;

  EXPECT_EQ(RunFwu(Arguments, {Out, Err, Terminal}, Cancel), 1);
  EXPECT_EQ(Err.str(), LostReportLine());
  EXPECT_EQ(Failing.Taken.size(), GetParam().Room);
  for (int Device = 0; Device < RackSize(); ++Device)
    EXPECT_EQ(ReadBytes(Rack.StoreFolder(Device) / "zarno.bin"), Package.Body) << Rack.Host(Device);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, FwuLostReport,
    testing::Values(TLostReport{"PlainClosedFromTheStart", {}, 0}, TLostReport{"PlainAfterItsFirstLine", {}, 100},
                    TLostReport{"JsonClosedFromTheStart", {"--json"}, 0},
                    TLostReport{"JsonAfterTheFirstDevice", {"--json"}, 20},
                    TLostReport{"TerminalAfterItsFirstLine", {}, 100, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FwuLostReport, AVersionQueryEndsWithOneToo)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, RackFirst(185), Folder.Path());
  TFailingOutput Failing(0);
  std::ostream Out(&Failing);
  std::ostringstream Err;
  TCancel Cancel;
  EXPECT_EQ(RunFwu({"versions", "--udp-port", std::to_string(Rack.UdpPort()), Rack.Host(0)}, {Out, Err, {}}, Cancel),
            1);
  EXPECT_EQ(Err.str(), LostReportLine());
}

}  // namespace
