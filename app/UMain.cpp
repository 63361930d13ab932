#include "app/UMain.h"

#include "app/UErrorBox.h"
#include "app/UFonts.h"
#include "app/UUploadWorker.h"
#include "app/UVersionCheck.h"
#include "package/UPackageLoader.h"
#include "stream/UMemoryStream.h"
#include "upload/UFtpClient.h"
#include "upload/UProgressMonitor.h"
#include "version/UDeviceVersions.h"

#include "ZarnoBuildSettings.h"
#include "ZarnoVersion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <stdexcept>
#include <vector>

namespace {

const QString NotSpecified = QStringLiteral("Not Specified");  // the capital S is the product's (docs/naming.md)

QString ChoosePackageFile(QWidget* Owner)
{
  // Starts in the current folder and accepts only an existing file.
  QFileDialog Dialog(Owner);
  Dialog.setDirectory(QDir::currentPath());
  Dialog.setFileMode(QFileDialog::ExistingFile);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setNameFilter(QStringLiteral("Zarno FW Update Files (*.fwu)"));
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
    return {};
  return Dialog.selectedFiles().constFirst();
}

}  // namespace

TFormMain::TFormMain(TFormMainSeams NewSeams) : FSeams(std::move(NewSeams))
{
  setWindowTitle(QString::fromUtf8(ZarnoVersion::Caption));
  setObjectName(QStringLiteral("FormMain"));
  SetErrorBoxOwner(this);
  CreateControls();
  ConnectHandlers();
  FormCreate(this);
}

TFormMain::~TFormMain()
{
  // A window destroyed without being closed still ends its upload first.
  FormClose(this);
}

void TFormMain::ConnectHandlers()
{
  for (QLineEdit* Edit : {EditZarnoIP0, EditZarnoIP1, EditZarnoIP2, EditZarnoIP3})
    connect(Edit, &QLineEdit::textChanged, this, Handler([this, Edit] { EditZarnoIPChange(Edit); }));
  connect(ButtonRefreshIP, &QPushButton::clicked, this, Handler([this] { ButtonRefreshIPClick(ButtonRefreshIP); }));
  connect(ButtonLoad, &QPushButton::clicked, this, Handler([this] { ButtonLoadClick(ButtonLoad); }));
  connect(ButtonSend, &QPushButton::clicked, this, Handler([this] { ButtonSendClick(ButtonSend); }));
}

void TFormMain::FormCreate(QObject*)
{
  // 1. The client area.
  setFixedSize(485, 266);

  // 2. The local address. A failed lookup is reported here and start-up
  //    goes on: every button below needs the objects that follow.
  RunHandler([this] { ButtonRefreshIPClick(this); });

  // 3. The version check button, first in its panel's tab order.
  VersionButton = new TVersionButton(PanelTopRight);
  VersionButton->setObjectName(QStringLiteral("VersionButton"));
  VersionButton->setText(QStringLiteral("Check FW Versions"));
  VersionButton->setGeometry(6, 6, 181, 21);  // top-aligned, margins 5 inside the bevel
  VersionButton->setFont(WindowFont(11));
  VersionButton->setAutoDefault(false);
  VersionButton->SetPort(FSeams.VersionPort);
  if (FSeams.VersionTick)
    VersionButton->SetTickSource(FSeams.VersionTick);
  if (FSeams.VersionPump)
    VersionButton->SetMessagePump(FSeams.VersionPump);
  VersionButton->OnClick = [this](QObject* Sender) { VersionButtonClick(Sender); };
  connect(VersionButton, &QPushButton::clicked, this, Handler([this] { VersionButton->Click(); }));
  VersionButton->show();
  SetTabOrder();

  // 4. The firmware image.
  BinFile = std::make_unique<TMemoryStream>();

  // 5. The FTP client.
  FTPClient = std::make_unique<TFtpClient>();
  FTPClient->SetTransferType(TFtpTransferType::Image);
  FTPClient->SetTransferTimeout(FSeams.FtpTransferTimeout);
  FTPClient->SetReadTimeout(FSeams.FtpReadTimeout);
  FTPClient->SetReplyTimeout(FSeams.FtpReplyTimeout);
  FTPClient->SetDataConnectTimeout(FSeams.FtpDataConnectTimeout);
  FTPClient->SetPort(FSeams.FtpPort);

  // 6. The progress monitor's timer, stopped.
  ProgressTimer = new QTimer(this);
  ProgressTimer->stop();
  ProgressTimer->setInterval(100);
  connect(ProgressTimer, &QTimer::timeout, this, Handler([this] { ProgressTimerTimer(ProgressTimer); }));
}

void TFormMain::SetTabOrder()
{
  // Each panel's children in their tab order, the panels in theirs.
  QWidget* const Order[] = {PanelTop, PanelTopLeft, EditZarnoIP0, EditZarnoIP1, EditZarnoIP2, EditZarnoIP3,
                            ButtonRefreshIP, EditYourIP0, EditYourIP1, EditYourIP2, EditYourIP3, PanelTopRight,
                            VersionButton, EditMainVersion, ButtonLoad, ButtonSend, EditCopVersion, EditFWType,
                            EditFWCRC, PanelTopTitle, PanelBottom, ProgressBar};
  // The toolkit orders only controls that take focus; panels and display-only
  // boxes take part for the moment of ordering and get their policies back.
  std::vector<Qt::FocusPolicy> Policies;
  for (QWidget* Control : Order) {
    Policies.push_back(Control->focusPolicy());
    Control->setFocusPolicy(Qt::StrongFocus);
  }
  for (std::size_t I = 1; I < std::size(Order); ++I)
    QWidget::setTabOrder(Order[I - 1], Order[I]);
  for (std::size_t I = 0; I < std::size(Order); ++I)
    Order[I]->setFocusPolicy(Policies[I]);
}

void TFormMain::EditZarnoIPChange(QObject*)
{
  if (VersionButton)
    VersionButton->SetHost(DeviceAddressText());
}

QString TFormMain::DeviceAddressText() const
{
  return EditZarnoIP0->text() + u'.' + EditZarnoIP1->text() + u'.' + EditZarnoIP2->text() + u'.' +
         EditZarnoIP3->text();
}

void TFormMain::ButtonRefreshIPClick(QObject*)
{
  const std::array<std::string, 4> Parts = SplitLocalAddress(FSeams.LocalAddressLookup());
  QLineEdit* const Boxes[] = {EditYourIP0, EditYourIP1, EditYourIP2, EditYourIP3};
  for (int Box = 0; Box < 4; ++Box)
    Boxes[Box]->setText(QString::fromStdString(Parts[Box]));
}

void TFormMain::ButtonLoadClick(QObject*)
{
  const QString Path = FSeams.ChooseFile ? FSeams.ChooseFile(this) : ChoosePackageFile(this);
  if (Path.isEmpty())
    return;
  try {
    const TPackageInfo Info = LoadPackage(QFile::encodeName(Path).toStdString(), *BinFile,
                                          ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
    FLoadedType = Info.Type;
    EditFWType->setText(QString::fromUtf8(FLoadedType->TypeText));
    EditFWCRC->setText(QString::fromLatin1(Info.VersionText.data(), static_cast<qsizetype>(Info.VersionText.size())));
    EditFWCRC->setCursorPosition(0);  // a text wider than the box shows its beginning
    SetStatus(QStringLiteral("Binary file has been loaded."));
    ButtonSend->setEnabled(true);
  } catch (const std::exception& Error) {
    SetStatus(QString::fromLocal8Bit(Error.what()));
    ButtonSend->setEnabled(false);
    FLoadedType = nullptr;
    EditFWType->setText(NotSpecified);
    EditFWCRC->setText(NotSpecified);
  }
}

void TFormMain::VersionButtonClick(QObject*)
{
  const TDeviceVersions Versions = VersionButton->Versions();
  if (!Versions.Answered()) {
    EditMainVersion->setText(NotSpecified);
    EditCopVersion->setText(NotSpecified);
    SetStatus(QStringLiteral("Connection failed."));
    return;
  }
  EditMainVersion->setText(QString::fromStdString(Versions.MainText()));
  EditCopVersion->setText(QString::fromStdString(Versions.CopText()));
  SetStatus(QStringLiteral("Successfully got the Zarno versions."));
}

void TFormMain::ButtonSendClick(QObject*)
{
  ButtonSend->setEnabled(false);
  ButtonLoad->setEnabled(false);
  VersionButton->setEnabled(false);

  FTPClient->SetHost(DeviceAddressText().toStdString());
  FTPClient->SetUsername(ZarnoBuildSettings::FtpUser);
  FTPClient->SetPassword(ZarnoBuildSettings::FtpPassword);
  FTPClient->ResetAbort();  // the cut of an earlier upload is over
  try {
    FTPClient->Connect();
  } catch (...) {
    EnableActionButtons();
    throw;  // the error box shows the client's description
  }

  BinFile->SetPosition(0);
  ProgressTimer->start();
  try {
    StartWorker();
  } catch (...) {
    // No worker will end this upload: the window does it here.
    ProgressTimer->stop();
    FTPClient->Disconnect();
    EnableActionButtons();
    throw;
  }
}

void TFormMain::StartWorker()
{
  // Releasing the previous worker waits for the last instructions after its
  // final hand-over.
  TimerThread.reset();
  TimerThread = std::make_unique<TTimerThread>(*this, FLoadedType);
  if (FSeams.StartWorker)
    FSeams.StartWorker(*TimerThread);
  else
    TimerThread->start();
  // A thread that the system could not make is neither running nor finished.
  if (!TimerThread->isRunning() && !TimerThread->isFinished()) {
    TimerThread.reset();
    throw std::runtime_error("The upload could not start: the system has no thread for it.");
  }
}

void TFormMain::ProgressTimerTimer(QObject*)
{
  const TProgressTick Tick = ProgressTick(BinFile->Size(), BinFile->Position());
  ProgressBar->setValue(Tick.Percent);
  if (Tick.Stop) {
    ProgressTimer->stop();
    SetStatus(QStringLiteral("Waiting for load complete message.."));  // two dots: kept (docs/naming.md)
  }
}

void TFormMain::closeEvent(QCloseEvent* Event)
{
  RunHandler([this] { FormClose(this); });
  Event->accept();
}

void TFormMain::FormClose(QObject*)
{
  // An upload still running is cut, and its worker has ended before the
  // image and the client it uses go away.
  if (TimerThread && TimerThread->isRunning() && FTPClient)
    FTPClient->Abort();
  TimerThread.reset();  // waits for the worker; its pending hand-overs are dropped
  if (ProgressTimer)
    ProgressTimer->stop();
  BinFile.reset();
}

void TFormMain::SetStatus(const QString& Text)
{
  const qsizetype Break = Text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  LabelStatus->setText(Break < 0 ? Text : Text.left(Break));
}

void TFormMain::StopProgressMonitor() { ProgressTimer->stop(); }

void TFormMain::EnableActionButtons()
{
  ButtonSend->setEnabled(true);
  ButtonLoad->setEnabled(true);
  VersionButton->setEnabled(true);
}

void TFormMain::SetProgress(int Percent) { ProgressBar->setValue(Percent); }
