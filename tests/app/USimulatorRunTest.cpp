// The whole road of an update in the real window against the device
// simulator program on loopback: versions, a sample package, Send, and the
// simulator's verdict on what arrived.
#include "app/UMain.h"
#include "stream/UMemoryStream.h"
#include "tests/app/UFormMainProbe.h"
#include "tests/app/UTypeAddress.h"
#include "tests/support/UQtPrinters.h"
#include "tests/support/USimulatorProcess.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class SimulatorRun : public ::testing::Test {
protected:
  void Start(const std::vector<std::string>& Options = {}, const char* LastOctet = "1")
  {
    Simulator = std::make_unique<TSimulatorProcess>(Options);
    TFormMainSeams S;
    S.LocalAddressLookup = [] { return std::string("127.0.0.1"); };
    S.ChooseFile = [this](QWidget*) { return Chosen; };
    S.FtpPort = Simulator->FtpPort();
    S.VersionPort = Simulator->UdpPort();
    S.FtpReadTimeout = 20s;
    Form = std::make_unique<TFormMain>(S);
    TypeDeviceAddress(*Form, "127", "0", "0", LastOctet);
  }

  QStringList Versions() const
  {
    Form->findChild<QPushButton*>(QStringLiteral("VersionButton"))->click();
    return {Form->EditMainVersion->text(), Form->EditCopVersion->text(), Form->LabelStatus->text()};
  }

  std::vector<std::uint8_t> Image() const
  {
    const TMemoryStream& I = *TFormMainProbe::BinFile(*Form);
    return {I.Data(), I.Data() + I.Size()};
  }

  std::unique_ptr<TSimulatorProcess> Simulator;
  std::unique_ptr<TFormMain> Form;
  QString Chosen;
};

TEST_F(SimulatorRun, VersionsThenEachSamplePackageSentAndFoundGood)
{
  Start({"--main", "2.1.0", "--cop", "12"});
  EXPECT_EQ(Versions(), (QStringList{"2.1.0", "12", "Successfully got the Zarno versions."}));

  struct TSample {
    const char* File;
    const char* Type;
    const char* Version;
    const char* RemoteName;
  };
  const TSample Samples[] = {
      {"zarno-main-demo.fwu", "Zarno Main", "2.2.0 demo", "zarno.bin"},
      {"zarno-cop-demo.fwu", "Zarno Cop", "13 demo", "image.cop"},
      {"krz-main-demo.fwu", "KRZ Main", "2.2.0 demo", "zarnoBlack.bin"},
      {"krz-cop-demo.fwu", "KRZ Cop", "13 demo", "imageBlack.cop"},
  };
  std::size_t Uploads = 0;
  for (const TSample& Sample : Samples) {
    SCOPED_TRACE(Sample.File);
    Chosen = QStringLiteral(ZARNO_SAMPLES_DIR "/") + Sample.File;
    Form->ButtonLoad->click();
    ASSERT_EQ(Form->LabelStatus->text(), QStringLiteral("Binary file has been loaded."));
    EXPECT_EQ(Form->EditFWType->text(), QLatin1String(Sample.Type));
    EXPECT_EQ(Form->EditFWCRC->text(), QLatin1String(Sample.Version));

    Form->ButtonSend->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ButtonLoad->isEnabled(); }, 60000));
    EXPECT_EQ(Form->LabelStatus->text(), QStringLiteral("Send completed."));
    const std::vector<std::string> Lines = Simulator->WaitForLines(++Uploads);
    ASSERT_EQ(Lines.size(), Uploads);
    EXPECT_EQ(Lines.back(), std::string(Sample.RemoteName) + ": " + std::to_string(Image().size()) + " bytes, good");
    EXPECT_EQ(Simulator->Stored(Sample.RemoteName), Image());
  }
  EXPECT_EQ(Simulator->Stop(), 0);
}

// A simulator on another loopback address than 127.0.0.1 connects back from
// its own address, as a device does: the updater takes the data connection.
TEST_F(SimulatorRun, ADeviceOnAnotherAddressTakesTheUpload)
{
  Start({"--address", "127.0.0.52", "--main", "2.1.0", "--cop", "12"}, "52");
  EXPECT_EQ(Versions(), (QStringList{"2.1.0", "12", "Successfully got the Zarno versions."}));
  Chosen = QStringLiteral(ZARNO_SAMPLES_DIR "/zarno-main-demo.fwu");
  Form->ButtonLoad->click();
  Form->ButtonSend->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ButtonLoad->isEnabled(); }, 60000));
  EXPECT_EQ(Form->LabelStatus->text(), QStringLiteral("Send completed."));
  EXPECT_EQ(Simulator->WaitForLines(1), (std::vector<std::string>{"zarno.bin: " + std::to_string(Image().size()) +
                                                                  " bytes, good"}));
  EXPECT_EQ(Simulator->Stop(), 0);
}

TEST_F(SimulatorRun, EachMisbehaviourOfTheVersionResponderShowsWhatTheProtocolMakesOfIt)
{
  const QStringList Failed{"Not Specified", "Not Specified", "Connection failed."};
  struct TCase {
    std::vector<std::string> Options;
    QStringList Shown;
  };
  const TCase Cases[] = {
      {{"--silent"}, Failed},
      {{"--skip"}, Failed},             // a one-byte skip reply fails the header checks, twice
      {{"--cop", "0"}, Failed},         // the co-processor version alone decides
      // A try takes at most 13 repeat codes. The second try then reads the
      // reply left over from the first and stays one reply behind: where it
      // awaits the version reply it gets a proceed code.
      {{"--repeat", "13"}, Failed},
      {{"--repeat", "12"}, {"2.1.0", "12", "Successfully got the Zarno versions."}},
      {{"--repeat", "5"}, {"2.1.0", "12", "Successfully got the Zarno versions."}},
      {{"--old-reply", "--cop", "7"}, {"Old version", "7", "Successfully got the Zarno versions."}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Options));
    Start(Case.Options);
    EXPECT_EQ(Versions(), Case.Shown);
    EXPECT_EQ(Simulator->Stop(), 0);
  }
}

}  // namespace
