#include "app/UUploadWorker.h"

#include "package/UMemoryStream.h"
#include "upload/UFtpClient.h"
#include "upload/URemoteFileName.h"

#include <QApplication>

#include <exception>
#include <utility>

TTimerThread::TTimerThread(TUploadWindow& Window, QString TypeText, QObject* Parent)
    : QThread(Parent), FWindow(Window), FTypeText(std::move(TypeText)), FHandOver(*Window.UiContext())
{
}

TTimerThread::~TTimerThread()
{
  wait();
  std::lock_guard Ended(FRunning);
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
  OnUiThread([Window] {
    Window->SetStatus(QStringLiteral("Sending..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
  });

  bool Completed = false;
  try {
    const std::optional<std::string> Name = RemoteFileName(FTypeText.toStdString());
    if (!Name)
      throw EFtpError("No remote file name for this package type");
    FWindow.Client().Store(FWindow.Image(), *Name);
    Completed = true;
  } catch (const std::exception&) {
    // Whatever failed, the status line shows the one fixed text.
  }

  OnUiThread([Window, Completed] {
    Window->StopProgressMonitor();
    QApplication::restoreOverrideCursor();
    // "connnection" with three n: the product's own text, kept (docs/naming.md).
    Window->SetStatus(Completed ? QStringLiteral("Send completed.") : QStringLiteral("FTP connnection failed"));
  });
  FWindow.Client().Disconnect();
  OnUiThread([Window] {
    Window->EnableActionButtons();
    Window->SetProgress(0);
  });
}
