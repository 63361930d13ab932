// The upload worker with a recording window: the order of its hand-overs to
// the user-interface thread, the outcome texts, the busy cursor, and the bar
// left to the monitor until the worker's final 0.
#include "app/UUploadWorker.h"
#include "simulator/UDeviceFtpServer.h"
#include "package/UPackageType.h"
#include "stream/UMemoryStream.h"
#include "upload/UFtpClient.h"
#include "upload/UProgressMonitor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Stands in for the main window: records every call the worker hands over,
// with the cursor at that moment, and runs the progress monitor's rule on a
// fast timer the way the window's 100 ms timer does.
class TRecordingWindow : public TUploadWindow {
public:
  explicit TRecordingWindow(std::size_t ImageSize)
  {
    std::vector<std::uint8_t> Bytes(ImageSize);
    for (std::size_t I = 0; I < Bytes.size(); ++I)
      Bytes[I] = static_cast<std::uint8_t>(I * 7 + I / 65536);
    Bin.Write(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    Timer.setInterval(1);
    QObject::connect(&Timer, &QTimer::timeout, &Context, [this] { Tick(); });
  }

  QObject* UiContext() override { return &Context; }
  TMemoryStream& Image() override { return Bin; }
  TFtpClient& Client() override { return Ftp; }
  void SetStatus(const QString& Text) override { Note("status " + Text.toStdString()); }
  void StopProgressMonitor() override
  {
    Timer.stop();
    Note("stop monitor");
  }
  void EnableActionButtons() override { Note("enable buttons"); }
  void SetProgress(int Percent) override { Note("progress " + std::to_string(Percent)); }

  // What the Send handler does before it starts the worker.
  void ConnectAndStartMonitor(std::uint16_t Port)
  {
    Ftp.SetHost("127.0.0.1");
    Ftp.SetPort(Port);
    Ftp.SetUsername("zarno");
    Ftp.SetPassword("7391");
    Ftp.SetReadTimeout(60s);
    Ftp.Connect();
    Bin.SetPosition(0);
    Timer.start();
  }

  void RunWorker(const TPackageType* Type)
  {
    TTimerThread Worker(*this, Type);
    Worker.start();
    while (!Worker.isFinished())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Worker.wait();
    QCoreApplication::processEvents();  // the last hand-overs
  }

  QObject Context;
  TMemoryStream Bin;
  TFtpClient Ftp;
  QTimer Timer;
  std::vector<std::string> WorkerCalls;  // with the cursor: "... [busy]"
  std::vector<int> TickPercents;
  bool TickAfterStop = false;
  bool WaitingShown = false;
  bool OffUiThread = false;

private:
  void Note(std::string Call)
  {
    OffUiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
      Call += " [busy]";
    WorkerCalls.push_back(std::move(Call));
  }

  void Tick()
  {
    TickAfterStop |= std::find(WorkerCalls.begin(), WorkerCalls.end(), "stop monitor [busy]") != WorkerCalls.end();
    const TProgressTick Result = ProgressTick(Bin.Size(), Bin.Position());
    TickPercents.push_back(Result.Percent);
    if (Result.Stop) {
      Timer.stop();
      WaitingShown = true;
    }
  }
};

std::vector<std::string> Sequence(const std::string& Outcome)
{
  return {"status Sending...", "stop monitor [busy]", "status " + Outcome, "enable buttons", "progress 0"};
}

struct TWorkerRow {
  const char* Name;
  const TPackageType* Type;
  TFtpServerScript Script;
  std::size_t ImageSize;
  std::string Outcome;
  std::string StorLine;  // empty: no STOR reaches the device
};

TEST(TTimerThread, HandOversInOrderForEachOutcome)
{
  TFtpServerScript Refusing;
  Refusing.Replies["STOR"] = "550 Permission denied";
  TFtpServerScript Resetting;
  Resetting.ResetDataAfter = 40 * 320 * 1024;  // 40 % of the image
  const TWorkerRow Rows[] = {
      {"completed", FindPackageType(PackageKindCop, PackageVariantKRZ), {}, 300000, "Send completed.",
       "STOR imageBlack.cop"},
      {"STOR refused", FindPackageType(PackageKindMain, PackageVariantZarno), Refusing, 300000,
       "FTP connnection failed", "STOR zarno.bin"},
      {"reset at 40 %", FindPackageType(PackageKindCop, PackageVariantZarno), Resetting, 100 * 320 * 1024,
       "FTP connnection failed", "STOR image.cop"},
      {"no package type", nullptr, {}, 300000, "FTP connnection failed", ""},
  };
  for (const TWorkerRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    TDeviceFtpServer Server(Row.Script);
    TRecordingWindow Window(Row.ImageSize);
    Window.ConnectAndStartMonitor(Server.Port());
    Window.RunWorker(Row.Type);
    ASSERT_TRUE(Server.WaitForSessions(1, 60s));

    EXPECT_EQ(Window.WorkerCalls, Sequence(Row.Outcome));
    EXPECT_FALSE(Window.OffUiThread);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Window.Ftp.Connected());
    EXPECT_FALSE(Window.TickAfterStop);
    // The ticks only ever move the bar forward; after a failure it keeps the
    // last one's value until the worker's 0.
    EXPECT_TRUE(std::is_sorted(Window.TickPercents.begin(), Window.TickPercents.end()));
    const std::vector<std::string> Log = Server.Log();
    EXPECT_EQ(std::count(Log.begin(), Log.end(), Row.StorLine), Row.StorLine.empty() ? 0 : 1);
    EXPECT_EQ(Log.back(), "QUIT");
    if (Row.Outcome == "Send completed.")
      EXPECT_EQ(Server.Stored().size(), Row.ImageSize);
    else
      EXPECT_FALSE(Window.WaitingShown);
  }
}

TEST(TTimerThread, ASecondSendSendsTheWholeImageAgain)
{
  TDeviceFtpServer Server({});
  TRecordingWindow Window(100000);
  const std::vector<std::uint8_t> Image(Window.Bin.Data(), Window.Bin.Data() + Window.Bin.Size());
  for (int Send = 1; Send <= 2; ++Send) {
    SCOPED_TRACE(Send);
    Window.WorkerCalls.clear();
    Window.ConnectAndStartMonitor(Server.Port());
    Window.RunWorker(FindPackageType(PackageKindMain, PackageVariantZarno));
    ASSERT_TRUE(Server.WaitForSessions(Send, 60s));
    EXPECT_EQ(Window.WorkerCalls, Sequence("Send completed."));
    EXPECT_TRUE(Server.Stored() == Image);
  }
}

}  // namespace
