// "Send" in the window, against the scripted FTP server on loopback.
#include "app/UMain.h"
#include "app/UVersionCheck.h"
#include "simulator/UDeviceFtpServer.h"
#include "simulator/UDeviceSimulator.h"
#include "package/UPackageWriter.h"
#include "stream/UMemoryStream.h"
#include "tests/app/UErrorBoxRecorder.h"
#include "tests/app/UFormMainProbe.h"
#include "tests/app/UTypeAddress.h"
#include "tests/support/UQtPrinters.h"
#include "tests/support/UUnderWine.h"
#include "upload/UFtpClient.h"

#include "ZarnoBuildSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <new>
#include <set>

namespace {

using namespace std::chrono_literals;

TFormMainSeams SeamsFor(std::uint16_t Port, QString* Chosen, std::chrono::milliseconds ReadTimeout)
{
  TFormMainSeams S;
  S.LocalAddressLookup = [] { return std::string("127.0.0.1"); };
  S.ChooseFile = [Chosen](QWidget*) { return *Chosen; };
  S.FtpPort = Port;
  S.FtpReadTimeout = ReadTimeout;
  // Wide: no test here waits for one of these to run out.
  S.FtpDataConnectTimeout = 60s;
  S.FtpTransferTimeout = 60s;
  return S;
}

class Send : public ::testing::Test {
protected:
  void Start(TFtpServerScript Script = {}, std::chrono::milliseconds ReadTimeout = 60s)
  {
    Server = std::make_unique<TDeviceFtpServer>(std::move(Script));
    Form = std::make_unique<TFormMain>(SeamsFor(Server->Port(), &Chosen, ReadTimeout));
    TypeDeviceAddress(*Form, "127", "0", "0", "1");
    QObject::connect(Form->ProgressBar, &QProgressBar::valueChanged, [this](int V) { BarValues.insert(V); });
  }

  void LoadPackage(std::size_t PayloadSize, std::uint8_t Kind = 0, std::uint8_t Variant = 0)
  {
    std::vector<std::uint8_t> Payload(PayloadSize);
    for (std::size_t I = 0; I < PayloadSize; ++I)
      Payload[I] = static_cast<std::uint8_t>(I ^ (I >> 8));
    const auto Bytes = MakePackage({Payload, Kind, Variant, "T1", ""}, ZarnoBuildSettings::PackageKey,
                                   ZarnoBuildSettings::PackageIV);
    Chosen = Folder.filePath(QStringLiteral("p.fwu"));
    QFile File(Chosen);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<qint64>(Bytes.size()));
    File.close();
    Form->ButtonLoad->click();
    ASSERT_TRUE(Form->ButtonSend->isEnabled()) << Form->LabelStatus->text().toStdString();
  }

  // Clicks Send and lets the window run until the worker has given the buttons back.
  void SendAndWait()
  {
    BarValues.clear();
    Form->ButtonSend->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ButtonLoad->isEnabled(); }, 60000));
  }

  std::vector<std::uint8_t> Image() const
  {
    const TMemoryStream& I = *TFormMainProbe::BinFile(*Form);
    return {I.Data(), I.Data() + I.Size()};
  }

  bool ButtonsEnabled() const
  {
    return Form->ButtonSend->isEnabled() && Form->ButtonLoad->isEnabled() &&
           TFormMainProbe::VersionButton(*Form)->isEnabled();
  }

  QTemporaryDir Folder;
  QString Chosen;
  std::unique_ptr<TDeviceFtpServer> Server;
  std::unique_ptr<TFormMain> Form;
  std::set<int> BarValues;
};

std::vector<std::string> WithoutPort(std::vector<std::string> Log)
{
  for (std::string& Line : Log)
    if (Line.rfind("PORT ", 0) == 0)
      Line = "PORT";
  return Log;
}

TEST_F(Send, StoresTheImageAndRestoresTheWindow)
{
  Start();
  LoadPackage(99992);  // a body of 100 000 bytes
  SendAndWait();
  EXPECT_EQ(Form->LabelStatus->text(), QStringLiteral("Send completed."));
  EXPECT_EQ(WithoutPort(Server->Log()),
            (std::vector<std::string>{"USER zarno", std::string("PASS ") + ZarnoBuildSettings::FtpPassword,
                                      "TYPE I", "PORT", "STOR zarno.bin", "<data>", "QUIT"}));
  EXPECT_EQ(Server->Stored(), Image());
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_EQ(Form->ProgressBar->value(), 0);
  EXPECT_FALSE(TFormMainProbe::ProgressTimer(*Form)->isActive());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  for (int Value : BarValues)
    EXPECT_TRUE(Value == 0 || Value == 32 || Value == 65 || Value == 98 || Value == 100) << Value;
}

TEST_F(Send, StoresEachTypeUnderItsRemoteNameAndSendsTheWholeImageEachTime)
{
  struct TCase {
    std::uint8_t Kind, Variant;
    const char* Stor;
  };
  const TCase Cases[] = {
    {0, 0, "STOR zarno.bin"},
    {1, 0, "STOR image.cop"},
    {0, 1, "STOR zarnoBlack.bin"},
    {1, 1, "STOR imageBlack.cop"},
  };
  Start();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Stor);
    LoadPackage(40000, Case.Kind, Case.Variant);
    for (int Round = 0; Round < 2; ++Round) {  // a second Send sends it all again
      SendAndWait();
      EXPECT_EQ(Form->LabelStatus->text(), QStringLiteral("Send completed."));
      EXPECT_EQ(Server->Log()[Server->Log().size() - 3], Case.Stor);
      EXPECT_EQ(Server->Stored(), Image());
    }
  }
}

TEST_F(Send, ARefusedStoreEndsWithTheFailureTextAndTheWindowRestored)
{
  TFtpServerScript Script;
  Script.Replies["STOR"] = "550 Permission denied";
  Start(Script);
  LoadPackage(5000);
  SendAndWait();
  EXPECT_EQ(Form->LabelStatus->text(), QStringLiteral("FTP connnection failed"));
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_EQ(Form->ProgressBar->value(), 0);
  EXPECT_FALSE(TFormMainProbe::ProgressTimer(*Form)->isActive());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Send, AFailureAt40PercentLeavesTheBarAt40UntilTheWorkerResetsIt)
{
  TFtpServerScript Script;
  Script.OpenDataConnection = false;  // the upload waits until the failure is made
  Script.FinalReplyDelay = 60s;
  Start(Script, 60s);
  LoadPackage(99992);
  std::vector<std::pair<int, QString>> Changes;  // bar value and the status at that moment
  QObject::connect(Form->ProgressBar, &QProgressBar::valueChanged,
                   [&](int V) { Changes.emplace_back(V, Form->LabelStatus->text()); });

  Form->ButtonSend->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Server->Log().back().rfind("STOR", 0) == 0; }, 60000));
  // The transfer has taken 40 % of the image when the failure comes.
  TFormMainProbe::BinFile(*Form)->SetPosition(40000);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ProgressBar->value() == 40; }, 60000))
      << "the bar shows " << Form->ProgressBar->value() << " at position " << TFormMainProbe::BinFile(*Form)->Position()
      << ", the progress timer " << (TFormMainProbe::ProgressTimer(*Form)->isActive() ? "runs" : "stopped")
      << ", the status reads \"" << Form->LabelStatus->text().toStdString() << "\", the server's last line is \""
      << Server->Log().back() << "\"";
  TFormMainProbe::FTPClient(*Form)->Abort();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ButtonLoad->isEnabled(); }, 60000));

  ASSERT_GE(Changes.size(), 2u);
  EXPECT_EQ(Changes[Changes.size() - 2].first, 40);
  EXPECT_EQ(Changes.back(), std::make_pair(0, QStringLiteral("FTP connnection failed")))
    << "the bar shows 40 until the worker's last step sets it to 0";
  EXPECT_EQ(Form->LabelStatus->text(), QStringLiteral("FTP connnection failed"));
}

// The cut of an upload holds for that upload only: the next Send connects
// and stores the image, here on another device on the same port.
TEST_F(Send, ASendAfterACutUploadGoesThrough)
{
  TFtpServerScript Script;
  Script.OpenDataConnection = false;  // the upload waits until it is cut
  Script.FinalReplyDelay = 60s;
  Start(Script);
  LoadPackage(5000);
  Form->ButtonSend->click();
  ASSERT_TRUE(Server->WaitForCommand("STOR", 60s));
  TFormMainProbe::FTPClient(*Form)->Abort();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ButtonLoad->isEnabled(); }, 60000));
  ASSERT_EQ(Form->LabelStatus->text(), QStringLiteral("FTP connnection failed"));

  TDeviceFtpServer Next(TFtpServerScript{}, Server->Port(), asio::ip::make_address_v4("127.0.0.2"));
  TypeDeviceAddress(*Form, "127", "0", "0", "2");
  TErrorBoxRecorder Box;
  SendAndWait();
  EXPECT_EQ(Box.Texts, QStringList{});
  EXPECT_EQ(Form->LabelStatus->text(), QStringLiteral("Send completed."));
  EXPECT_EQ(Next.Stored(), Image());
}

TEST_F(Send, AFailedConnectGoesToTheErrorBoxAndKeepsTheStatus)
{
  Start();
  LoadPackage(100);
  TErrorBoxRecorder Box;
  Form->EditZarnoIP2->clear();  // 127.0..1: not an address, and no such name
  Form->ButtonSend->click();
  ASSERT_EQ(Box.Texts.size(), 1);
  EXPECT_FALSE(Box.Texts.front().contains(QLatin1String(ZarnoBuildSettings::FtpPassword)));
  EXPECT_EQ(Form->LabelStatus->text(), QStringLiteral("Binary file has been loaded."));
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_FALSE(TFormMainProbe::ProgressTimer(*Form)->isActive());
  EXPECT_EQ(TFormMainProbe::TimerThread(*Form), nullptr) << "no worker after a failed connect";
}

// After a successful connect the worker may still fail to come into being
// (no memory) or its thread may not start: the window then ends the upload
// itself, gives the buttons back and shows why.
TEST_F(Send, AWorkerThatCannotStartLeavesTheWindowUsable)
{
  struct TCase {
    const char* Name;
    std::function<void(QThread&)> StartWorker;
    QString Shown;
  };
  const TCase Cases[] = {
      {"no memory", [](QThread&) { throw std::bad_alloc(); }, QStringLiteral("Out of memory.")},
      {"no thread", [](QThread&) {}, QStringLiteral("The upload could not start: the system has no thread for it.")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Server = std::make_unique<TDeviceFtpServer>(TFtpServerScript{});
    TFormMainSeams Seams = SeamsFor(Server->Port(), &Chosen, 60s);
    Seams.StartWorker = Case.StartWorker;
    Form = std::make_unique<TFormMain>(Seams);
    TypeDeviceAddress(*Form, "127", "0", "0", "1");
    LoadPackage(5000);
    TErrorBoxRecorder Box;
    Form->ButtonSend->click();
    EXPECT_EQ(Box.Texts, QStringList{Case.Shown});
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_FALSE(TFormMainProbe::ProgressTimer(*Form)->isActive());
    EXPECT_FALSE(TFormMainProbe::FTPClient(*Form)->Connected());
    EXPECT_TRUE(Server->WaitForSessions(1, 60s)) << "the control connection is closed";
    EXPECT_EQ(Server->Log().back(), "QUIT");
    EXPECT_EQ(Form->LabelStatus->text(), QStringLiteral("Binary file has been loaded."));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(Send, ClosingTheWindowDuringAnUploadCutsItAndEndsPromptly)
{
  TFtpServerScript Script;
  Script.FinalReplyDelay = 60s;  // the device never acknowledges in time
  Start(Script, 180s);  // as in real use: only the close can end the wait
  LoadPackage(200000);
  Form->ButtonSend->click();
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        return Server->StoredSize() == static_cast<std::int64_t>(Image().size()) &&
               QApplication::overrideCursor() != nullptr;
      },
      60000));
  QElapsedTimer Clock;
  Clock.start();
  Form->close();
  Form.reset();
  EXPECT_LT(Clock.elapsed(), 30000) << "the close waited for the device";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the upload's busy cursor outlived the window";
}

// Closed while the image is on its way, the window cuts the upload with a
// reset: the device, which stalls after its first bytes so that the close
// surely comes mid-send, reports the image incomplete and keeps its own.
TEST_F(Send, ClosingTheWindowMidSendEndsWithAResetAndTheDeviceKeepsItsImage)
{
  constexpr std::int64_t StallAt = 64 * 1024;
  std::mutex Mutex;
  std::vector<std::string> Lines;
  TSimulatorOptions Options;
  Options.UdpPort = 0;
  Options.FtpPort = 0;
  Options.StoreFolder = Folder.filePath(QStringLiteral("store")).toStdString();
  Options.StallDataAfter = StallAt;
  TDeviceSimulator Device(Options, ZarnoBuildSettings::FtpUser, ZarnoBuildSettings::FtpPassword,
                          [&](const std::string& Line) {
                            std::lock_guard Lock(Mutex);
                            Lines.push_back(Line);
                          });
  const QByteArray Previous("the image the device had");
  QFile Stored(Folder.filePath(QStringLiteral("store/zarno.bin")));
  ASSERT_TRUE(Stored.open(QIODevice::WriteOnly));
  Stored.write(Previous);
  Stored.close();

  Form = std::make_unique<TFormMain>(SeamsFor(Device.FtpPort(), &Chosen, 60s));
  TypeDeviceAddress(*Form, "127", "0", "0", "1");
  LoadPackage(16 * 1024 * 1024);  // far more than the system's buffers hold
  const auto ImageSize = static_cast<std::int64_t>(Image().size());
  Form->ButtonSend->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Device.BytesReceived() >= StallAt; }, 60000));
  Form->close();
  Form.reset();

  const auto Reported = [&] {
    std::lock_guard Lock(Mutex);
    return Lines;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Reported().empty(); }, 60000));
  const std::string Line = Reported().front();
  EXPECT_TRUE(Line.starts_with("zarno.bin: ")) << Line;
  if (UnderWine()) {
    // Wine may read the reset data connection as an orderly end; the device
    // then finds the cut image bad by its checksum and keeps it aside.
    EXPECT_TRUE(Line.ends_with(" bytes, incomplete: the data connection was reset; not kept") ||
                Line.ends_with(" bytes, bad: checksum mismatch; kept aside as zarno.bin.bad"))
        << Line;
  } else {
    EXPECT_TRUE(Line.ends_with(" bytes, incomplete: the data connection was reset; not kept")) << Line;
  }
  EXPECT_LT(std::stoll(Line.substr(11)), ImageSize) << "cut mid-send";
  ASSERT_TRUE(Stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(Stored.readAll(), Previous);
}

}  // namespace
