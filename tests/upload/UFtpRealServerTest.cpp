// The FTP client against a real FTP server (pyftpdlib under Debian's python3)
// on loopback: each remote name arrives byte for byte in the server's folder.
#include "package/UPackageType.h"
#include "stream/UMemoryStream.h"
#include "tests/support/URealFtpServer.h"
#include "tests/support/UTempFolder.h"
#include "upload/UFtpClient.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(TFtpClientWithRealServer, EachTypeArrivesUnderItsRemoteName)
{
  TTempFolder Folder;
  TRealFtpServer Server(Utf8Path(Folder.Path()), "fwtest", "5820");

  // 5 MiB and a bit: many whole chunks and a short last one.
  std::vector<std::uint8_t> Image(5 * 1024 * 1024 + 12345);
  std::mt19937 Random(2024);
  for (auto& Byte : Image)
    Byte = static_cast<std::uint8_t>(Random());
  TMemoryStream Stream;
  Stream.Write(Image.data(), static_cast<std::int64_t>(Image.size()));

  TFtpClient Client;
  Client.SetHost("127.0.0.1");
  Client.SetPort(Server.Port());
  Client.SetUsername("fwtest");
  Client.SetPassword("5820");
  for (const TPackageType& Type : PackageTypes()) {
    const std::string Name = Type.RemoteName;
    SCOPED_TRACE(Name);
    Image[0] = static_cast<std::uint8_t>(Name.size());  // a different file each time
    Stream.SetPosition(0);
    Stream.Write(Image.data(), 1);
    Client.Connect();
    Client.Store(Stream, Name);
    Client.Disconnect();
    const std::vector<std::uint8_t> Stored = Folder.Read(Name);
    ASSERT_EQ(Stored.size(), Image.size());
    EXPECT_TRUE(Stored == Image);
  }
}

}  // namespace
