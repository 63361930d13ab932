// The program's message pump: it processes what is pending, and a message
// ends its rest. A pump that slept its whole rest regardless would hang
// here for an hour, not pass.
#include "app/UMessagePump.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(MessagePump, ProcessesPendingMessagesAndReturnsWithoutRestingItOut)
{
  for (const std::chrono::microseconds MaxRest : {std::chrono::microseconds(1h), std::chrono::microseconds(100us)}) {
    int Handled = 0;
    QTimer::singleShot(0, qApp, [&] { ++Handled; });
    while (Handled == 0)
      PumpMessagesOrRest(MaxRest);
    EXPECT_EQ(Handled, 1) << MaxRest.count() << " us";
  }
}

}  // namespace
