#include "tests/support/USimulatorProcess.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>

QString TSimulatorProcess::Program()
{
  return QStringLiteral(ZARNO_DEVICE_SIM);
}

TSimulatorProcess::TSimulatorProcess(const QStringList& Options)
{
  const QString Ready = FFolder.filePath(QStringLiteral("ready"));
  // A test that crashes takes its simulator with it.
  FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  FProcess.start(Program(), QStringList{QStringLiteral("--udp-port"), QStringLiteral("0"), QStringLiteral("--ftp-port"),
                                        QStringLiteral("0"), QStringLiteral("--store"), StoreFolder(),
                                        QStringLiteral("--ready-file"), Ready} +
                                Options);
  (void)QTest::qWaitFor([&] { return QFile::exists(Ready) || FProcess.state() == QProcess::NotRunning; }, 60000);
  QFile File(Ready);
  if (!File.open(QIODevice::ReadOnly)) {
    FProcess.kill();
    FProcess.waitForFinished();
    throw std::runtime_error("the simulator did not start: " + FProcess.readAllStandardError().toStdString());
  }
  for (const QByteArray& Line : File.readAll().split('\n')) {
    const QList<QByteArray> Fields = Line.split(' ');
    if (Fields.size() == 2 && Fields[0] == "udp")
      FUdpPort = static_cast<std::uint16_t>(Fields[1].toUShort());
    if (Fields.size() == 2 && Fields[0] == "ftp")
      FFtpPort = static_cast<std::uint16_t>(Fields[1].toUShort());
  }
}

TSimulatorProcess::~TSimulatorProcess()
{
  if (Running()) {
    FProcess.kill();
    FProcess.waitForFinished();
  }
}

void TSimulatorProcess::ReadOutput()
{
  FPending += FProcess.readAllStandardOutput();
  for (qsizetype End; (End = FPending.indexOf('\n')) >= 0; FPending.remove(0, End + 1))
    FLines.push_back(FPending.left(End).toStdString());
}

std::vector<std::string> TSimulatorProcess::WaitForLines(std::size_t Count, int TimeoutMs)
{
  (void)QTest::qWaitFor(
      [&] {
        ReadOutput();
        return FLines.size() >= Count + 1 || !Running();
      },
      TimeoutMs);
  ReadOutput();
  return FLines.empty() ? FLines : std::vector<std::string>(FLines.begin() + 1, FLines.end());
}

int TSimulatorProcess::Stop()
{
  FProcess.terminate();  // SIGTERM
  FProcess.waitForFinished(60000);
  ReadOutput();
  return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}
