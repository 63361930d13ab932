// An error that is not the FTP client's own, here memory running out while a
// reply comes in during Connect, still closes the control connection.
#include "simulator/UDeviceFtpServer.h"
#include "tests/support/UAllocationFailure.h"
#include "upload/UFtpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <string>

using namespace std::chrono_literals;

namespace {

TEST(TFtpClient, MemoryRunningOutDuringConnectClosesTheConnection)
{
  // The reply to USER is long: taking it in needs a block of several KiB,
  // which this thread is denied.
  TFtpServerScript Script;
  Script.Replies["USER"] = "331 " + std::string(16 * 1024, 'p');
  TDeviceFtpServer Server(Script);
  TFtpClient Client;
  Client.SetHost("127.0.0.1");
  Client.SetPort(Server.Port());
  Client.SetUsername("zarno");
  Client.SetPassword("7391");
  {
    TFailLargeAllocations NoLargeBlocks(8 * 1024);
    EXPECT_THROW(Client.Connect(), std::bad_alloc);
    EXPECT_GT(NoLargeBlocks.Failed(), 0);
  }
  EXPECT_FALSE(Client.Connected());
  EXPECT_TRUE(Server.WaitForSessions(1, 60s)) << "the control connection is still open";

  // The client is whole: the next Connect works.
  TDeviceFtpServer Plain({});
  Client.SetPort(Plain.Port());
  EXPECT_NO_THROW(Client.Connect());
  Client.Disconnect();
}

}  // namespace
