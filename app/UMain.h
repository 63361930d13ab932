// The program's one window: the address panel, the version check, the
// package load and the upload, with the status line that reports them.
#pragma once

#include "app/UUploadWindow.h"
#include "net/UDeviceProtocol.h"
#include "net/ULocalAddress.h"
#include "upload/UFtpClient.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QThread;
class QPushButton;
class QTimer;
class TMemoryStream;
class TTimerThread;
class TVersionButton;
struct TPackageType;

// What tests put in place of the system: the local-address lookup, the file
// dialog, the version query's port, clock and message pump, the FTP port and
// time-outs and the start of the upload worker's thread.
struct TFormMainSeams {
  TLocalAddressLookup LocalAddressLookup = LookupLocalAddress;
  // Returns the chosen package's full path, or empty when cancelled. Empty
  // function: the open-file dialog.
  std::function<QString(QWidget* Owner)> ChooseFile;
  int VersionPort = DeviceVersionPort;
  // The millisecond tick and the message pump of the version query's waits
  // (the pump may rest up to the time it is given). Empty functions: the
  // system's tick and the application's message loop.
  std::function<std::uint32_t()> VersionTick;
  std::function<void(std::chrono::microseconds MaxRest)> VersionPump;
  TFtpClient::TDuration FtpReadTimeout = TFtpClient::DefaultReadTimeout;
  TFtpClient::TDuration FtpReplyTimeout = TFtpClient::DefaultReplyTimeout;
  TFtpClient::TDuration FtpDataConnectTimeout = TFtpClient::DefaultDataConnectTimeout;
  TFtpClient::TDuration FtpTransferTimeout = TFtpClient::DefaultTransferTimeout;
  std::uint16_t FtpPort = DeviceFtpPort;
  // Starts the worker's thread. Empty function: QThread::start, which leaves
  // the thread neither running nor finished when the system cannot make it.
  std::function<void(QThread& Worker)> StartWorker;
};

class TFormMain : public QWidget, public TUploadWindow {
public:
  explicit TFormMain(TFormMainSeams Seams = {});
  ~TFormMain() override;

  // The controls of the window, made from its layout.
  QFrame* PanelTop = nullptr;
  QLabel* LabelYourIP = nullptr;
  QLineEdit* EditYourIP0 = nullptr;
  QLineEdit* EditYourIP1 = nullptr;
  QLineEdit* EditYourIP2 = nullptr;
  QLineEdit* EditYourIP3 = nullptr;
  QLabel* LabelZarno = nullptr;
  QLineEdit* EditZarnoIP0 = nullptr;
  QLineEdit* EditZarnoIP1 = nullptr;
  QLineEdit* EditZarnoIP2 = nullptr;
  QLineEdit* EditZarnoIP3 = nullptr;
  QFrame* PanelTopLeft = nullptr;
  QFrame* PanelTopRight = nullptr;
  QLabel* LabelMainVersion = nullptr;
  QLineEdit* EditMainVersion = nullptr;
  QLabel* LabelCopVersion = nullptr;
  QLineEdit* EditCopVersion = nullptr;
  QPushButton* ButtonRefreshIP = nullptr;
  QLabel* LabelNoteTitle = nullptr;
  QLabel* LabelNote = nullptr;
  QLabel* LabelStatus = nullptr;
  QFrame* PanelBottom = nullptr;
  QPushButton* ButtonLoad = nullptr;
  QPushButton* ButtonSend = nullptr;
  QLabel* LabelFWType = nullptr;
  QLabel* LabelFWCRC = nullptr;  // "FW Version": the product's name, kept (docs/naming.md)
  QLineEdit* EditFWType = nullptr;
  QLineEdit* EditFWCRC = nullptr;  // the version text, no checksum: the product's name (docs/naming.md)
  QProgressBar* ProgressBar = nullptr;
  QLabel* PanelTopTitle = nullptr;

  // Event handlers; each takes the object that raised the event.
  void FormCreate(QObject* Sender);
  void EditZarnoIPChange(QObject* Sender);
  void ButtonRefreshIPClick(QObject* Sender);
  void ButtonLoadClick(QObject* Sender);
  void FormClose(QObject* Sender);
  void ButtonSendClick(QObject* Sender);
  void VersionButtonClick(QObject* Sender);
  void ProgressTimerTimer(QObject* Sender);  // ProgressTimer's tick; the product's name (docs/naming.md)

  // The status line: one centred line; of a text with line breaks only the
  // first line shows.
  void SetStatus(const QString& Text) override;

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  friend struct TFormMainProbe;  // tests reach the private objects through it

  void CreateControls();  // the stored layout
  void ConnectHandlers();
  void SetTabOrder();
  QString DeviceAddressText() const;
  void StartWorker();

  // What the upload worker asks of the window.
  QObject* UiContext() override { return this; }
  TMemoryStream& Image() override { return *BinFile; }
  TFtpClient& Client() override { return *FTPClient; }
  void StopProgressMonitor() override;
  void EnableActionButtons() override;
  void SetProgress(int Percent) override;

  TFormMainSeams FSeams;
  TVersionButton* VersionButton = nullptr;
  std::unique_ptr<TMemoryStream> BinFile;  // a memory stream: the product's name, kept (docs/naming.md)
  const TPackageType* FLoadedType = nullptr;  // the type of the package in BinFile; nullptr: none
  std::unique_ptr<TFtpClient> FTPClient;
  std::unique_ptr<TTimerThread> TimerThread;
  QTimer* ProgressTimer = nullptr;
};
