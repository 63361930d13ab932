// The stop's wait: woken by the stop itself, from another thread, however
// long the pause it cuts; a pause without a stop runs out.
#include "cli/device/UCancel.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace std::chrono_literals;

TEST(FwuCancel, TheStopWakesAWaitAndAPauseRunsOutWithoutIt)
{
  TCancel Cancel;
  EXPECT_FALSE(Cancel.Wait(1ms));
  EXPECT_NO_THROW(Cancel.Pause(1ms));

  // Were the wait not woken, this test would wait a day.
  std::promise<void> Waiting;
  auto Woken = std::async(std::launch::async, [&] {
    Waiting.set_value();
    return Cancel.Wait(24h);
  });
  Waiting.get_future().wait();
  Cancel.Request();
  EXPECT_TRUE(Woken.get());

  // Once asked for, every wait ends at once.
  EXPECT_TRUE(Cancel.Wait(24h));
  EXPECT_THROW(Cancel.Pause(24h), ECancelled);
}

}  // namespace
