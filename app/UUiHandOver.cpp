#include "app/UUiHandOver.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

TUiHandOver::TUiHandOver(QObject& Context) { moveToThread(Context.thread()); }

void TUiHandOver::Queue(std::function<void()> Change)
{
  {
    std::lock_guard Lock(FMutex);
    FChanges.push_back(std::move(Change));
  }
  // One queued call per change: queued calls to one object run in order.
  QMetaObject::invokeMethod(this, "RunNext", Qt::QueuedConnection);
}

void TUiHandOver::RunNext()
{
  std::function<void()> Change;
  {
    std::lock_guard Lock(FMutex);
    if (FChanges.empty())
      return;
    Change = std::move(FChanges.front());
    FChanges.pop_front();
  }
  Change();
}
