// The upload worker of one Send: stores the window's image on the device on
// its own thread and hands every change of the window to the user-interface
// thread, in order.
#pragma once

#include "app/UUiHandOver.h"
#include "app/UUploadWindow.h"
#include "package/UPackageType.h"

#include <QThread>

#include <functional>
#include <mutex>

// The product's own name, kept though the worker has no timer (docs/naming.md).
class TTimerThread : public QThread {
public:
  // Type is the type of the package loaded when Send was clicked, whose
  // remote name the image is stored under; nullptr: none, and the upload
  // fails. The window starts the thread and must outlive it. Hand-overs
  // still queued when the worker object is destroyed are dropped.
  TTimerThread(TUploadWindow& Window, const TPackageType* Type, QObject* Parent = nullptr);
  // Waits for the thread to end before anything of it goes away. Destroyed
  // on the user-interface thread; a busy cursor that a dropped hand-over
  // would have restored is restored here.
  ~TTimerThread() override;

protected:
  void run() override;
  // The worker's body: "Sending..." and the busy cursor; the store; as one
  // step the monitor stopped, the cursor restored and the outcome shown; the
  // disconnect; the buttons enabled and the bar at 0.
  virtual void Execute();

private:
  void OnUiThread(std::function<void()> Change);

  // Held by the thread for the whole of its body, so that waiting for it is
  // ordinary synchronisation, visible to a race detector (Qt's own is not).
  std::mutex FRunning;
  TUploadWindow& FWindow;
  const TPackageType* FType;
  TUiHandOver FHandOver;
  // The busy cursor of this upload is up; read and written on the
  // user-interface thread only.
  bool FBusyCursor = false;
};
