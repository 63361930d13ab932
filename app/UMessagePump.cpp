#include "app/UMessagePump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <thread>

void PumpMessagesOrRest(std::chrono::microseconds MaxRest)
{
  const auto WholeMs = std::chrono::duration_cast<std::chrono::milliseconds>(MaxRest);
  if (WholeMs.count() == 0) {
    // Shorter than any toolkit timer: the messages, then a nap.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(MaxRest);
    return;
  }
  // The timer's event ends the wait for messages when no other comes first.
  QTimer Deadline;
  Deadline.setTimerType(Qt::PreciseTimer);
  Deadline.setSingleShot(true);
  Deadline.start(WholeMs);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
