// zarno-test-updater: the road of an update that the window takes, without
// the window, for the end-to-end test across systems: the versions, the
// package, the upload, each with the window's status text. It plays the
// command-line updater's part until that program is built here.
//
//   zarno-test-updater ADDRESS UDP_PORT FTP_PORT PACKAGE
//
// Exit status 0 when every step succeeded.
#include "package/UMemoryStream.h"
#include "package/UPackageLoader.h"
#include "package/UZarnoCRC32.h"
#include "upload/UFtpClient.h"
#include "upload/URemoteFileName.h"
#include "version/UVersionQuery.h"

#include <ZarnoBuildSettings.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

std::uint16_t ParsePort(const char* Text)
{
  std::uint16_t Port = 0;
  const std::string Digits(Text);
  const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Port);
  if (Error != std::errc() || End != Digits.data() + Digits.size() || Port == 0)
    throw std::invalid_argument("not a port: " + Digits);
  return Port;
}

bool CheckVersions(const std::string& Address, std::uint16_t Port)
{
  TVersionQuery Query;
  Query.Run(Address, Port);
  if (Query.Cop() == 0) {
    std::puts("Connection failed.");
    return false;
  }
  const auto& Main = Query.Main();
  std::printf("Main firmware %d.%d.%d, co-processor firmware %d\nSuccessfully got the Zarno versions.\n", Main[0],
              Main[1], Main[2], Query.Cop());
  return true;
}

bool Send(const std::string& Address, std::uint16_t Port, TMemoryStream& BinFile, const std::string& TypeText)
{
  TFtpClient Client;
  Client.SetHost(Address);
  Client.SetPort(Port);
  Client.SetUsername(ZarnoBuildSettings::FtpUser);
  Client.SetPassword(ZarnoBuildSettings::FtpPassword);
  try {
    Client.Connect();
    BinFile.SetPosition(0);
    Client.Store(BinFile, RemoteFileName(TypeText).value());
  } catch (const std::exception& Error) {
    std::printf("FTP connnection failed (%s)\n", Error.what());
    Client.Disconnect();
    return false;
  }
  Client.Disconnect();
  std::puts("Send completed.");
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 5) {
    std::fputs("usage: zarno-test-updater ADDRESS UDP_PORT FTP_PORT PACKAGE\n", stderr);
    return 2;
  }
  InitCRC32Table();
  try {
    const std::string Address = argv[1];
    const bool Versions = CheckVersions(Address, ParsePort(argv[2]));
    TMemoryStream BinFile;
    const TPackageInfo Info =
        LoadPackage(argv[4], BinFile, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
    std::printf("%s, version \"%s\"\nBinary file has been loaded.\n", Info.TypeText.c_str(), Info.VersionText.c_str());
    const bool Sent = Send(Address, ParsePort(argv[3]), BinFile, Info.TypeText);
    return Versions && Sent ? 0 : 1;
  } catch (const std::exception& Error) {
    std::printf("%s\n", Error.what());
    return 1;
  }
}
