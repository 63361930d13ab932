// The device simulator program as a child process on 127.0.0.1, on ports it
// chooses itself and with a store folder of its own. Waiting runs the Qt
// event loop, so a window under test keeps working meanwhile.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

class TSimulatorProcess {
public:
  // Starts the simulator with Options added and waits until both of its
  // ports listen; raises std::runtime_error with its error output if it
  // ends or takes longer than 60 s.
  explicit TSimulatorProcess(const QStringList& Options = {});
  ~TSimulatorProcess();
  TSimulatorProcess(const TSimulatorProcess&) = delete;
  TSimulatorProcess& operator=(const TSimulatorProcess&) = delete;

  std::uint16_t UdpPort() const { return FUdpPort; }
  std::uint16_t FtpPort() const { return FFtpPort; }
  QString StoreFolder() const { return FFolder.filePath(QStringLiteral("store")); }

  // The lines printed after the start-up line; waits up to TimeoutMs for at
  // least Count of them.
  std::vector<std::string> WaitForLines(std::size_t Count, int TimeoutMs = 60000);
  bool Running() const { return FProcess.state() != QProcess::NotRunning; }
  // Asks the simulator to stop as Ctrl+C does and waits for it: its exit
  // code, or -1 when it crashed.
  int Stop();

  static QString Program();

private:
  void ReadOutput();

  QTemporaryDir FFolder;
  QProcess FProcess;
  QByteArray FPending;
  std::vector<std::string> FLines;  // every line printed, the start-up line first
  std::uint16_t FUdpPort = 0;
  std::uint16_t FFtpPort = 0;
};
