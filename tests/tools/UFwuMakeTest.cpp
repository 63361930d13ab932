// zarno-fwu-make, the program: a package it makes loads, and it behaves as
// a command-line tool.
#include "package/UPackageLoader.h"
#include "stream/UMemoryStream.h"
#include "tests/package/UCipherOracle.h"
#include "tests/support/UChildProcess.h"
#include "tests/support/UTempFolder.h"

#include <ZarnoBuildSettings.h>
#include <ZarnoVersion.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TCommandRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string ReadText(const TTempFolder& Folder, const std::string& Name)
{
  const std::vector<std::uint8_t> Bytes = Folder.Read(Name);
  return {Bytes.begin(), Bytes.end()};
}

// Runs zarno-fwu-make with Arguments in Folder.
TCommandRun RunMake(const TTempFolder& Folder, const std::vector<std::string>& Arguments)
{
  // The tool works in Folder, so the cases can give bare names such as image.bin, and its messages
  // quote these and not a path that changes with each run.
  TChildProcess Make(ZARNO_FWU_MAKE, Arguments, Utf8Path(Folder.Path()));
  // A run that gives no exit code within a minute counts as -1, which no test here expects.
  const std::optional<int> Status = Make.Wait(std::chrono::minutes(1));
  return {Status.value_or(-1), Make.Output(), Make.ErrorOutput()};
}

class PackageTools : public testing::Test {
protected:
  // Members are initialised before this body runs, so Folder and Payload are ready although they
  // are declared below it.
  PackageTools() { Folder.Write("image.bin", Payload); }

  TTempFolder Folder;
  const TBytes Payload = PseudoRandomBytes(5000, 3);
};

TEST_F(PackageTools, MakeThenLoad)
{
  const TCommandRun Make = RunMake(Folder, {"image.bin", "1", "1", "KRZ-C 7", "image.fwu"});
  EXPECT_EQ(Make.Status, 0) << Make.Err;
  // The package is 40 bytes longer than its payload: 5000 + 40 = 5040. The empty payload among the
  // cases below gives 40 for the same reason.
  EXPECT_EQ(Make.Out, "image.fwu: 5040 bytes, payload 5000 bytes\n");
  EXPECT_EQ(Folder.Read("image.fwu").size(), 5040u);

  TMemoryStream BinFile;
  // The tool is given no key on its command line; loading with the key and IV of the build
  // settings ties it to the same ones.
  const TPackageInfo Info =
      LoadPackage(Folder.File("image.fwu"), BinFile, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
  // KIND 1 and VARIANT 1 from the command line come back as this type.
  EXPECT_STREQ(Info.Type->TypeText, "KRZ Cop");
  EXPECT_EQ(Info.VersionText, "KRZ-C 7");
  EXPECT_TRUE(std::equal(Payload.begin(), Payload.end(), BinFile.Data()));
}

// A command-line tool: help and version on standard output, a usage error in
// one line, the system's reason for a file it cannot read, and no file
// overwritten unless told.
struct TMakeCase {
  const char* Name;
  std::vector<std::string> Arguments;
  int Status;
  std::string Out;  // a part of standard output
  std::string Err;  // all of standard error
};

// Each case gets a fixture, and so a folder, of its own: an out.fwu made by one case is not there
// for the next.
class PackageMakeCommandLine : public PackageTools, public testing::WithParamInterface<TMakeCase> {};

TEST_P(PackageMakeCommandLine, BehavesAsACommandLineTool)
{
  // The existing file that the cases with the output taken.fwu meet; its content is checked after
  // the run.
  Folder.Write("taken.fwu", {'k', 'e', 'p', 't'});
  Folder.Write("empty.bin", {});
  const TCommandRun Make = RunMake(Folder, GetParam().Arguments);
  EXPECT_EQ(Make.Status, GetParam().Status);
  // Every text contains the empty one, so the cases with an empty Out, which are the failing ones,
  // leave standard output unchecked.
  EXPECT_THAT(Make.Out, testing::HasSubstr(GetParam().Out));
  EXPECT_EQ(Make.Err, GetParam().Err);
  // Only the case that begins with --force may replace taken.fwu. front() needs each case to have
  // at least one argument.
  if (GetParam().Arguments.front() != "--force") {
    EXPECT_EQ(ReadText(Folder, "taken.fwu"), "kept");
  }
}

// Status 2 goes with a command line that is wrong in itself, 1 with a file that stops the run, and
// 0 with success, which includes the empty payload and its warning. Limits are tried one past the
// edge: KIND 2 where 0 and 1 are allowed, VERSION with 31 bytes where 30 are. The lambda at the
// end makes Name part of the test's name, so gtest needs it unique and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Tools, PackageMakeCommandLine,
    testing::Values(
        TMakeCase{"Help", {"--help"}, 0, "Usage: zarno-fwu-make [OPTIONS] PAYLOAD KIND VARIANT VERSION OUTPUT", ""},
        TMakeCase{"ShortHelp", {"-h"}, 0, "--force", ""},
        TMakeCase{"Version", {"--version"}, 0, std::string("zarno-fwu-make (Zarno FW Updater v") + ZarnoVersion::Version + ")\n", ""},
        TMakeCase{"MissingArgument", {"image.bin", "0", "0", "v1"}, 2, "",
                  "zarno-fwu-make: OUTPUT is required (see zarno-fwu-make --help)\n"},
        TMakeCase{"UnknownOption", {"--fast", "image.bin", "0", "0", "v1", "out.fwu"}, 2, "",
                  "zarno-fwu-make: unknown option --fast (see zarno-fwu-make --help)\n"},
        TMakeCase{"KindOutOfRange", {"image.bin", "2", "0", "v1", "out.fwu"}, 2, "",
                  "zarno-fwu-make: KIND: 2 not in {0,1} (see zarno-fwu-make --help)\n"},
        TMakeCase{"VersionTooLong", {"image.bin", "0", "0", std::string(31, 'v'), "out.fwu"}, 2, "",
                  "zarno-fwu-make: VERSION: it has more than 30 bytes (see zarno-fwu-make --help)\n"},
        TMakeCase{"MissingPayload", {"none.bin", "0", "0", "v1", "out.fwu"}, 1, "",
                  "zarno-fwu-make: cannot read the payload \"none.bin\": No such file or directory\n"},
        TMakeCase{"OutputExists", {"image.bin", "0", "0", "v1", "taken.fwu"}, 1, "",
                  "zarno-fwu-make: \"taken.fwu\" exists already: give --force to replace it\n"},
        TMakeCase{"OutputReplacedWithForce", {"--force", "image.bin", "0", "0", "v1", "taken.fwu"}, 0,
                  "taken.fwu: 5040 bytes, payload 5000 bytes\n", ""},
        TMakeCase{"EmptyPayload", {"empty.bin", "0", "0", "v1", "out.fwu"}, 0, "out.fwu: 40 bytes, payload 0 bytes\n",
                  "zarno-fwu-make: warning: the payload \"empty.bin\" is empty: the package holds no firmware, "
                  "only its checksum and footer tag\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
