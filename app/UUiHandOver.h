// Hands changes from a worker thread to the user-interface thread, where they
// run one by one in the order they were queued.
#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class TUiHandOver : public QObject {
  Q_OBJECT

public:
  // Changes run on Context's thread. Context must outlive this object.
  explicit TUiHandOver(QObject& Context);

  // From any thread: Change runs later, as one unit, on the context's thread.
  // Pending changes are dropped when this object is destroyed.
  void Queue(std::function<void()> Change);

private:
  // Called by name through Qt's event queue. The change itself travels
  // through FChanges under a standard mutex, which a race detector can see,
  // unlike the synchronisation inside Qt's own libraries.
  Q_INVOKABLE void RunNext();

  std::mutex FMutex;
  std::deque<std::function<void()>> FChanges;
};
