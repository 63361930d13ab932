// The Windows window, in this process, against a device simulator of the
// other system, which UWindowAcrossSystems.sh started and names in the
// environment: its version port, its FTP port, its address, its store
// folder, and the package to send.
#include "app/UMain.h"
#include "stream/UMemoryStream.h"
#include "tests/app/UFormMainProbe.h"
#include "tests/support/UQtPrinters.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// ADD_FAILURE marks the test failed but does not stop it, so the caller goes on with an empty
// string.
QString Setting(const char* Name)
{
  const QString Value = qEnvironmentVariable(Name);
  if (Value.isEmpty())
    ADD_FAILURE() << Name << " is not set: run this test through UWindowAcrossSystems.sh";
  return Value;
}

TEST(WindowAcrossSystems, VersionsThenASamplePackageSentStoredAsLoaded)
{
  const QStringList Octets = Setting("ZARNO_E2E_ADDRESS").split(QLatin1Char('.'));
  // Stops before the four octets are indexed below; an unset address splits into a single empty
  // part and ends here.
  ASSERT_EQ(Octets.size(), 4);
  const QString Package = Setting("ZARNO_E2E_PACKAGE");

  TFormMainSeams S;
  S.LocalAddressLookup = [] { return std::string("127.0.0.1"); };
  // Answers in place of a file dialog. The lambda holds Package by reference, so Package must
  // outlive the form.
  S.ChooseFile = [&](QWidget*) { return Package; };
  S.VersionPort = Setting("ZARNO_E2E_UDP_PORT").toInt();
  S.FtpPort = static_cast<std::uint16_t>(Setting("ZARNO_E2E_FTP_PORT").toUInt());
  S.FtpReadTimeout = 20s;
  TFormMain Form(S);
  Form.EditZarnoIP0->setText(Octets[0]);
  Form.EditZarnoIP1->setText(Octets[1]);
  Form.EditZarnoIP2->setText(Octets[2]);
  Form.EditZarnoIP3->setText(Octets[3]);

  // No wait follows, so the fields must already be filled when click returns.
  Form.findChild<QPushButton*>(QStringLiteral("VersionButton"))->click();
  EXPECT_EQ((QStringList{Form.EditMainVersion->text(), Form.EditCopVersion->text(), Form.LabelStatus->text()}),
            (QStringList{"2.1.0", "12", "Successfully got the Zarno versions."}));

  Form.ButtonLoad->click();
  ASSERT_EQ(Form.LabelStatus->text(), QStringLiteral("Binary file has been loaded."));
  EXPECT_EQ(Form.EditFWType->text(), QStringLiteral("Zarno Main"));

  Form.ButtonSend->click();
  // Sending goes on after click returns. The wait runs the event loop until Load is enabled again,
  // so it relies on the form disabling that button during the transfer; otherwise it would end at
  // once. Its 60 seconds leave room for the 20-second read time-out to show in the status.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form.ButtonLoad->isEnabled(); }, 60000));
  EXPECT_EQ(Form.LabelStatus->text(), QStringLiteral("Send completed."));

  const TMemoryStream& Image = *TFormMainProbe::BinFile(Form);
  QFile Stored(Setting("ZARNO_E2E_STORE") + QStringLiteral("/zarno.bin"));
  ASSERT_TRUE(Stored.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Stored.readAll();
  // The explicit length keeps zero bytes in the image from ending the comparison early.
  EXPECT_EQ(Bytes, QByteArray(reinterpret_cast<const char*>(Image.Data()), static_cast<qsizetype>(Image.Size())));
}

}  // namespace
