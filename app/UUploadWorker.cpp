#include "app/UUploadWorker.h"

#include "stream/UMemoryStream.h"
#include "upload/UFtpClient.h"

#include <QApplication>

#include <exception>
#include <utility>

TTimerThread::TTimerThread(TUploadWindow& Window, const TPackageType* Type, QObject* Parent)
    : QThread(Parent), FWindow(Window), FType(Type), FHandOver(*Window.UiContext())
{
}

TTimerThread::~TTimerThread()
{
  wait();
  std::lock_guard Ended(FRunning);
  // The busy cursor is the application's: when the step that restores it is
  // among the dropped hand-overs, it is restored here, on the user-interface
  // thread that destroys the worker and that ran the step which set it.
  if (FBusyCursor)
    QApplication::restoreOverrideCursor();
}

void TTimerThread::run()
{
  std::lock_guard Running(FRunning);
  Execute();
}

void TTimerThread::OnUiThread(std::function<void()> Change) { FHandOver.Queue(std::move(Change)); }

void TTimerThread::Execute()
{
  TUploadWindow* Window = &FWindow;
  // The hand-overs run only while this object lives (pending ones are
  // dropped with it), so they may use FBusyCursor.
  OnUiThread([this, Window] {
    Window->SetStatus(QStringLiteral("Sending..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FBusyCursor = true;
  });

  bool Completed = false;
  try {
    if (FType == nullptr)
      throw EFtpError("No package type to store the image under");
    FWindow.Client().Store(FWindow.Image(), FType->RemoteName);
    Completed = true;
  } catch (const std::exception&) {
    // Whatever failed, the status line shows the one fixed text.
  }

  OnUiThread([this, Window, Completed] {
    Window->StopProgressMonitor();
    QApplication::restoreOverrideCursor();
    FBusyCursor = false;
    // "connnection" with three n: the product's own text, kept (docs/naming.md).
    Window->SetStatus(Completed ? QStringLiteral("Send completed.") : QStringLiteral("FTP connnection failed"));
  });
  FWindow.Client().Disconnect();
  OnUiThread([Window] {
    Window->EnableActionButtons();
    Window->SetProgress(0);
  });
}
