// The simulated device taking an image as a device does (--apply-after): the
// versions it reports change after the delay and a restart without answers,
// only for a good image it kept; an image kept whole under its name; and the
// slow link (--link-rate).
#include "package/UPackageType.h"
#include "package/UPackageWriter.h"
#include "simulator/UDeviceSimulator.h"
#include "stream/UMemoryStream.h"
#include "tests/support/UTempFolder.h"
#include "tests/support/UUnderWine.h"
#include "upload/UFtpClient.h"
#include "version/UVersionQuery.h"

#include <ZarnoBuildSettings.h>

#include <asio.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// One simulated device on 127.0.0.1, on ports the system chooses, and its printed lines.
class TDevice {
public:
  explicit TDevice(const std::string& Folder, const std::function<void(TSimulatorOptions&)>& Adjust)
  {
    TSimulatorOptions Options;
    Options.UdpPort = 0;
    Options.FtpPort = 0;
    Options.StoreFolder = Folder;
    Adjust(Options);
    Simulator = std::make_unique<TDeviceSimulator>(Options, ZarnoBuildSettings::FtpUser,
                                                   ZarnoBuildSettings::FtpPassword, [this](const std::string& Line) {
                                                     std::lock_guard Lock(Mutex);
                                                     Lines.push_back(Line);
                                                     Changed.notify_all();
                                                   });
  }

  // Waits up to Timeout for a line that begins with Prefix.
  bool WaitForLine(const std::string& Prefix, std::chrono::milliseconds Timeout = 10s)
  {
    std::unique_lock Lock(Mutex);
    return Changed.wait_for(Lock, Timeout, [&] {
      return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& L) { return L.rfind(Prefix, 0) == 0; });
    });
  }
  bool WaitForLines(std::size_t Count, std::chrono::milliseconds Timeout = 10s)
  {
    std::unique_lock Lock(Mutex);
    return Changed.wait_for(Lock, Timeout, [&] { return Lines.size() >= Count; });
  }
  std::vector<std::string> PrintedLines()
  {
    std::lock_guard Lock(Mutex);
    return Lines;
  }

  // "2.1.0 / 12", or "none" when it does not answer the query, asked up to
  // Queries times: a device that is surely up may still miss a query's short
  // waits on a machine slowed by the sanitizers and other work beside them.
  std::string Versions(int Queries = 1) const
  {
    TDeviceVersions Read;
    for (int I = 0; I < Queries && !Read.Answered(); ++I) {
      TVersionQuery Query;
      Query.Run("127.0.0.1", Simulator->UdpPort());
      Read = Query.Versions();
    }
    return Read.Answered() ? Read.ShortText() : "none";
  }

  // Whether one handshake gets any answer within 150 ms: without the whole
  // query's wait for a silent device.
  bool AnswersAHandshake() const
  {
    asio::io_context Io;
    asio::ip::udp::socket Socket(Io, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0));
    Socket.send_to(asio::buffer(&VersionProtocol::HandshakeByte, 1),
                   {asio::ip::address_v4::loopback(), Simulator->UdpPort()});
    Socket.non_blocking(true);
    std::uint8_t Answer[64];
    for (const auto End = std::chrono::steady_clock::now() + 150ms; std::chrono::steady_clock::now() < End;) {
      asio::error_code Error;
      if (Socket.receive(asio::buffer(Answer), 0, Error) > 0)
        return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  // The image sent with the updater's FTP client; the time it took.
  double Upload(const Bytes& Image, const std::string& Name) const
  {
    const auto Start = std::chrono::steady_clock::now();
    TMemoryStream Stream;
    Stream.Write(Image.data(), static_cast<std::int64_t>(Image.size()));
    TFtpClient Client;
    Client.SetHost("127.0.0.1");
    Client.SetPort(Simulator->FtpPort());
    Client.SetUsername(ZarnoBuildSettings::FtpUser);
    Client.SetPassword(ZarnoBuildSettings::FtpPassword);
    Client.Connect();
    Client.Store(Stream, Name);
    Client.Disconnect();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }

  std::unique_ptr<TDeviceSimulator> Simulator;

private:
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<std::string> Lines;
};

Bytes Image(std::uint8_t Kind, std::size_t PayloadSize = 3000, const std::string& Tag = "")
{
  Bytes Payload(PayloadSize);
  for (std::size_t I = 0; I < PayloadSize; ++I)
    Payload[I] = static_cast<std::uint8_t>(I % 251);
  return MakePackageBody({Payload, Kind, 0, "sim", Tag});
}

const char* RemoteName(std::uint8_t Kind) { return FindPackageType(Kind, PackageVariantZarno)->RemoteName; }

// Before the delay the old versions; then no answer while it restarts; then
// the versions for the kind of image, from the options or one step up.
TEST(DeviceTakesImage, ChangesItsVersionsAfterTheDelayAndASilentRestart)
{
  struct TCase {
    std::uint8_t Kind;
    std::function<void(TSimulatorOptions&)> Next;
    const char* After;
  };
  const TCase Cases[] = {
      {PackageKindMain, [](TSimulatorOptions&) {}, "2.2.0 / 12"},
      {PackageKindMain, [](TSimulatorOptions& O) { O.NextMain = {{3, 0, 1}}; O.NextCop = 40; }, "3.0.1 / 12"},
      {PackageKindCop, [](TSimulatorOptions&) {}, "2.1.0 / 13"},
      {PackageKindCop, [](TSimulatorOptions& O) { O.NextMain = {{3, 0, 1}}; O.NextCop = 40; }, "2.1.0 / 40"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.After);
    TTempFolder Folder;
    TDevice Device(Folder.Path().string(), [&](TSimulatorOptions& O) {
      O.ApplyAfter = 400ms;
      O.RestartTime = 400ms;
      Case.Next(O);
    });
    Device.Upload(Image(Case.Kind), RemoteName(Case.Kind));
    EXPECT_EQ(Device.Versions(), "2.1.0 / 12");
    ASSERT_TRUE(Device.WaitForLine("restarting"));
    EXPECT_FALSE(Device.AnswersAHandshake());
    ASSERT_TRUE(Device.WaitForLine("restarted"));
    EXPECT_EQ(Device.Versions(3), Case.After);  // it has restarted: it answers
  }
}

// A bad image, one cut on its way, and one that is not an image change nothing.
TEST(DeviceTakesImage, KeepsItsVersionsAfterABadOrCutImage)
{
  TTempFolder Folder;
  TDevice Device(Folder.Path().string(), [](TSimulatorOptions& O) {
    O.ApplyAfter = 0ms;
    O.RestartTime = 0ms;
    O.StallDataAfter = 65536;  // so that the cut comes surely mid-way
  });
  // The checksum no longer holds, or the tag is another kind's.
  Bytes Damaged = Image(PackageKindMain);
  Damaged[100] ^= 0x01;
  Device.Upload(Damaged, RemoteName(PackageKindMain));
  Device.Upload(Image(PackageKindCop), RemoteName(PackageKindMain));
  // Cut: the data connection reset half-way, while the device holds the image back.
  {
    TFtpClient Client;
    Client.SetHost("127.0.0.1");
    Client.SetPort(Device.Simulator->FtpPort());
    Client.SetUsername(ZarnoBuildSettings::FtpUser);
    Client.SetPassword(ZarnoBuildSettings::FtpPassword);
    Client.Connect();
    TMemoryStream Stream;
    // Larger than what the system's buffers hold of a connection whose
    // reader stalls (a 4 MiB send buffer here), so that the client is still
    // writing when it is cut, and never hands the whole image over before.
    const Bytes Whole = Image(PackageKindMain, 16 * 1024 * 1024);
    Stream.Write(Whole.data(), static_cast<std::int64_t>(Whole.size()));
    std::thread Cut([&] {
      while (Device.Simulator->BytesReceived() < 65536)
        std::this_thread::sleep_for(1ms);
      Client.Abort();
    });
    EXPECT_THROW(Client.Store(Stream, RemoteName(PackageKindMain)), EFtpError);
    Cut.join();
  }
  ASSERT_TRUE(Device.WaitForLines(3));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Device.Versions(), "2.1.0 / 12");
  const std::vector<std::string> Lines = Device.PrintedLines();
  ASSERT_EQ(Lines.size(), 3u);
  EXPECT_EQ(Lines[0], "zarno.bin: 3008 bytes, bad: checksum mismatch; kept aside as zarno.bin.bad");
  EXPECT_EQ(Lines[1].substr(0, 32), "zarno.bin: 3008 bytes, bad: foot");
  // Wine ends a data connection that the client reset as if it had been
  // closed in order: the simulator then judges the part it got as a whole.
  if (!UnderWine())
    EXPECT_NE(Lines[2].find("incomplete"), std::string::npos) << Lines[2];
}

std::string Content(const std::filesystem::path& Path)
{
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// A kept image takes its name whole and is never written into: another name
// of the old image keeps the old bytes; and a link where a bad image would
// be kept aside is not followed: the file behind it keeps its text, and the
// line says why the image was not kept.
TEST(DeviceTakesImage, KeepsAnImageWholeUnderItsNameAndNeverThroughALink)
{
  TTempFolder Folder;
  const std::filesystem::path Store = Folder / "store";
  std::filesystem::create_directory(Store);
  std::ofstream(Store / "zarno.bin", std::ios::binary) << "the old image";
  std::error_code NoHardLinks;
  std::filesystem::create_hard_link(Store / "zarno.bin", Folder / "second-name.bin", NoHardLinks);
  std::ofstream(Folder / "victim", std::ios::binary) << "not to be touched";
  std::error_code NoLinks;
  std::filesystem::create_symlink(Folder / "victim", Store / "zarno.bin.bad", NoLinks);
  TDevice Device(Store.string(), [](TSimulatorOptions&) {});

  const Bytes Good = Image(PackageKindMain);
  Device.Upload(Good, RemoteName(PackageKindMain));
  Bytes Damaged = Good;
  Damaged[100] ^= 0x01;
  Device.Upload(Damaged, RemoteName(PackageKindMain));
  ASSERT_TRUE(Device.WaitForLines(2));

  EXPECT_TRUE(Content(Store / "zarno.bin") == std::string(Good.begin(), Good.end()));
  if (!NoHardLinks) {
    EXPECT_TRUE(Content(Folder / "second-name.bin") == "the old image") << "the old image was written into";
  }
  if (!NoLinks) {
    const std::string Line = Device.PrintedLines()[1];
    EXPECT_EQ(Line.rfind("zarno.bin: 3008 bytes, bad: checksum mismatch; not kept: ", 0), 0u) << Line;
    EXPECT_NE(Line.find("is a symbolic link"), std::string::npos) << Line;
    EXPECT_TRUE(Content(Folder / "victim") == "not to be touched") << "the link was followed";
    EXPECT_TRUE(std::filesystem::is_symlink(Store / "zarno.bin.bad"));
  }
}

// 600 KB at 2 MB/s take about 0.3 s: not less (as fast as it comes, on
// loopback, takes a few ms), and not several times more on a busy machine.
TEST(DeviceTakesImage, ReadsAnImageAtTheLinkRate)
{
  TTempFolder Folder;
  TDevice Slow(Folder.Path().string() + "/slow", [](TSimulatorOptions& O) { O.LinkRate = 2000000; });
  const Bytes Body = Image(PackageKindMain, 600000);
  const double Expected = static_cast<double>(Body.size()) / 2000000.0;
  const double SlowTime = Slow.Upload(Body, RemoteName(PackageKindMain));
  EXPECT_GE(SlowTime, Expected * 0.9);
  EXPECT_LT(SlowTime, Expected * 3 + 1.0);
  ASSERT_TRUE(Slow.WaitForLine("zarno.bin: " + std::to_string(Body.size()) + " bytes, good"));
}

}  // namespace
