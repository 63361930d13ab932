// What the upload worker needs of the window. Every call except Image() and
// Client() is made on the user-interface thread (the worker queues them to
// UiContext()).
#pragma once

#include <QString>

class QObject;
class TFtpClient;
class TMemoryStream;

class TUploadWindow {
public:
  virtual ~TUploadWindow() = default;
  virtual QObject* UiContext() = 0;          // hand-overs are queued to this object's thread
  virtual TMemoryStream& Image() = 0;        // BinFile
  virtual TFtpClient& Client() = 0;          // FTPClient
  virtual void SetStatus(const QString& Text) = 0;
  virtual void StopProgressMonitor() = 0;
  virtual void EnableActionButtons() = 0;    // ButtonSend, ButtonLoad, VersionButton, in this order
  virtual void SetProgress(int Percent) = 0;
};
