// zarno-fwu as a process where the system's side shows: standard output a
// pipe whose reader has gone or a closed stream, a hosts file that is a
// named pipe or a device, a report cut by the limit of a file's size, and a
// limit of open files far below what --jobs 60 asks for. Each is set up by the shell, which tells zarno-fwu's
// exit status on standard error.
#include "tests/cli/support/UDeviceRack.h"
#include "tests/cli/support/UFwuRun.h"
#include "tests/cli/support/UTestPackage.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/UTempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

// Runs Script with $0 set to Zero and "$@" to zarno-fwu and Arguments.
TChildProcess Shell(const std::string& Script, const std::string& Zero, const std::vector<std::string>& Arguments)
{
  std::vector<std::string> Words{"-c", Script, Zero, ZARNO_FWU};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  return TChildProcess("/bin/sh", Words);
}

const std::string TellStatus = "; echo \"status $?\" >&2";

std::vector<std::string> SendToRack(const TTestPackage& Package, const TDeviceRack& Rack, int Count)
{
  std::vector<std::string> Arguments{"send", Package.Path.string(), "--ftp-port", std::to_string(Rack.FtpPort())};
  for (int Device = 0; Device < Count; ++Device)
    Arguments.push_back(Rack.Host(Device));
  return Arguments;
}

struct TLostOutput {
  const char* Name;
  std::string Script;  // "$0": a path in the test's folder
  const char* Reason;  // the system's words for the failed write
};

class FwuLostOutput : public testing::TestWithParam<TLostOutput> {};

TEST_P(FwuLostOutput, TheDevicesRunToTheirEndAndTheStatusIsOne)
{
  TTempFolder Folder;
  TDeviceRack Rack(3, 191, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "p.fwu", 100000);
  TChildProcess Fwu = Shell(GetParam().Script, Folder.File("sync"), SendToRack(Package, Rack, 3));
  ASSERT_TRUE(Fwu.Wait(60s));
  EXPECT_EQ(Fwu.ErrorOutput(), std::string("zarno-fwu: cannot write the report: ") + GetParam().Reason +
                                   "; the devices run on to their end, and the exit status is 1\nstatus 1\n");
  for (int Device = 0; Device < 3; ++Device)
    EXPECT_EQ(ReadBytes(Rack.StoreFolder(Device) / "zarno.bin"), Package.Body) << Rack.Host(Device);
  // Nothing of the report reached a device in place of its commands.
  EXPECT_EQ(Rack.WaitForLines(3, 60s), std::vector<std::string>(3, "zarno.bin: 100008 bytes, good"));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FwuLostOutput,
    testing::Values(
        // The reader is gone before zarno-fwu starts: its first line meets a
        // pipe without a reader, which would end it by SIGPIPE.
        TLostOutput{"PipeWithoutReader",
                    "mkfifo \"$0\" || exit 99\n"
                    "{ read Go < \"$0\"; \"$@\"" + TellStatus + "; } | { exec 0<&-; echo go > \"$0\"; }",
                    "Broken pipe"},
        // A closed standard output: the first socket would take its number.
        TLostOutput{"ClosedStandardOutput", "\"$@\" >&-" + TellStatus, "Bad file descriptor"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TNotAFile {
  const char* Name;
  std::function<std::string(const TTempFolder&)> Make;
  const char* Kind;
};

class FwuHostsNotAFile : public testing::TestWithParam<TNotAFile> {};

// Refused at once: a named pipe without a writer would hold the program
// until a signal came, a device that never ends would fill the memory.
TEST_P(FwuHostsNotAFile, IsRefusedWithoutWaiting)
{
  TTempFolder Folder;
  const std::string Path = GetParam().Make(Folder);
  TChildProcess Fwu = Shell("\"$@\"" + TellStatus, "sh", {"versions", "--hosts", Path});
  ASSERT_TRUE(Fwu.Wait(10s)) << "still reading " << Path;
  EXPECT_EQ(Fwu.ErrorOutput(), "zarno-fwu: cannot read the hosts file \"" + Path + "\": it is " + GetParam().Kind +
                                   ", not a plain file (see zarno-fwu --help)\nstatus 2\n");
  EXPECT_EQ(Fwu.Output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FwuHostsNotAFile,
    testing::Values(TNotAFile{"NamedPipe",
                              [](const TTempFolder& Folder) {
                                const std::string Pipe = Folder.File("rack.txt");
                                if (::mkfifo(Pipe.c_str(), 0600) != 0)
                                  throw std::runtime_error(std::string("mkfifo: ") + std::strerror(errno));
                                return Pipe;
                              },
                              "a named pipe"},
                    TNotAFile{"EndlessDevice", [](const TTempFolder&) { return std::string("/dev/zero"); },
                              "a device"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The report's write cut by a limit of the file's size (SIGXFSZ ignored, so
// the write fails instead of ending the program): the old report is as it
// was, no new file is left beside it, and one line says the system's reason.
TEST(FwuReportWrite, CutByTheFileSizeLimitLeavesTheOldReportAndSaysWhy)
{
  TTempFolder Folder;
  TDeviceRack Rack(1, 197, Folder.Path());
  const std::filesystem::path Reports = Folder / "reports";
  std::filesystem::create_directory(Reports);
  const std::filesystem::path Report = Reports / "run.json";
  std::ofstream(Report, std::ios::binary) << "the old report\n";
  TChildProcess Fwu = Shell("trap '' XFSZ; ulimit -f 0 || exit 99; \"$@\"" + TellStatus, "sh",
                            {"versions", "--udp-port", std::to_string(Rack.UdpPort()), "--report", Report.string(),
                             Rack.Host(0)});
  ASSERT_TRUE(Fwu.Wait(60s));
  EXPECT_THAT(Fwu.ErrorOutput(), testing::StartsWith("zarno-fwu: the report was not written: cannot write " +
                                                     Report.string() + "."));
  EXPECT_THAT(Fwu.ErrorOutput(), testing::EndsWith(std::string(": ") + std::strerror(EFBIG) + "\nstatus 1\n"));
  std::ifstream In(Report, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "the old report\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Reports), {}), 1);
}

// Far fewer open files than 60 devices at once need: the devices that got
// their sockets are done, each of the others says it met the limit (and not
// that it cannot be reached), and one line says what the limit is.
TEST(FwuSystemLimit, SixtyJobsOverALimitOfFortyFilesSayTheLimit)
{
  constexpr int Count = 60;
  TTempFolder Folder;
  TDeviceRack Rack(Count, 11, Folder.Path());
  const TTestPackage Package = WriteTestPackage(Folder / "p.fwu", 20000);
  std::vector<std::string> Arguments = SendToRack(Package, Rack, Count);
  Arguments.insert(Arguments.end(), {"--json", "--jobs", "60"});
  TChildProcess Fwu = Shell("ulimit -n 40 || exit 99; \"$@\"" + TellStatus, "sh", Arguments);
  ASSERT_TRUE(Fwu.Wait(120s));

  std::istringstream Err(Fwu.ErrorOutput());
  std::string Line;
  std::getline(Err, Line);
  EXPECT_THAT(Line, testing::MatchesRegex("zarno-fwu: [0-9]+ devices? met the system's limit of open files and "
                                          "sockets \\(40 files and sockets at once, ulimit -n\\): lower --jobs or "
                                          "raise the limit"));
  std::getline(Err, Line);
  EXPECT_EQ(Line, "status 1");
  int Limited = 0;
  int Done = 0;
  for (const nlohmann::json& Result : JsonLines(Fwu.Output())) {
    if (Result["outcome"] == "done") {
      ++Done;
      continue;
    }
    ++Limited;
    EXPECT_THAT(Result["error"].get<std::string>(),
                testing::StartsWith("This PC gave the program no more files or sockets; the device is not at fault"))
        << Result;
  }
  EXPECT_EQ(Done + Limited, Count);
  EXPECT_GT(Limited, 0);
  EXPECT_THAT(Fwu.ErrorOutput(), HasSubstr(": " + std::to_string(Limited) + " device"));
}

}  // namespace
