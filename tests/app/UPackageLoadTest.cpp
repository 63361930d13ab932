// "Load FW Binary" in the window: what the controls show after each load.
#include "app/UMain.h"
#include "package/UPackageWriter.h"
#include "stream/UMemoryStream.h"
#include "tests/app/UErrorBoxRecorder.h"
#include "tests/app/UFormMainProbe.h"
#include "tests/support/UQtPrinters.h"
#include "tests/support/USystemText.h"

#include "ZarnoBuildSettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the real load path: a test writes a file, the replaced file dialog returns its path, and
// a click on ButtonLoad does the rest. Each test gets a fresh form and temporary folder.
class PackageLoad : public ::testing::Test {
protected:
  PackageLoad() : Form(Seams()) {}

  TFormMainSeams Seams()
  {
    TFormMainSeams S;
    S.LocalAddressLookup = [] { return std::string(); };
    // The lambda reads Chosen at the time of the click, not when the form is built, so one form
    // can load several files in turn.
    S.ChooseFile = [this](QWidget*) {
      ++DialogsShown;
      return Chosen;
    };
    return S;
  }

  // The file is closed when File goes out of scope, so its content is complete on disk before the
  // caller uses the path. Writing a name again replaces the earlier content.
  QString Write(const char* Name, const std::vector<std::uint8_t>& Bytes)
  {
    const QString Path = Folder.filePath(QLatin1String(Name));
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<qint64>(Bytes.size()));
    return Path;
  }

  QString WritePackage(const char* Name, const TPackageContent& Content)
  {
    return Write(Name, MakePackage(Content, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV));
  }

  // Chosen must be set before the click. The click runs the load to its end before returning, so
  // the controls can be read at once.
  void Load(const QString& Path)
  {
    Chosen = Path;
    Form.ButtonLoad->click();
  }

  QStringList Shown() const { return {Form.EditFWType->text(), Form.EditFWCRC->text(), Form.LabelStatus->text()}; }

  QTemporaryDir Folder;
  QString Chosen;
  int DialogsShown = 0;
  // Declared last, so the members its dialog lambda uses are built before the form and destroyed
  // after it.
  TFormMain Form;
};

std::vector<std::uint8_t> Payload(std::size_t Size)
{
  std::vector<std::uint8_t> Bytes(Size);
  // Gives 3, 10, 17 and so on, wrapping at 256: index 37 yields 262, stored as 6. Neighbouring
  // bytes differ, so shifted content does not look the same.
  for (std::size_t I = 0; I < Size; ++I)
    Bytes[I] = static_cast<std::uint8_t>(I * 7 + 3);
  return Bytes;
}

struct TTypeCase {
  std::uint8_t Kind;
  std::uint8_t Variant;
  const char* TypeText;
  const char* Tag;
};

TEST_F(PackageLoad, ShowsTheTypeAndVersionOfEachKindOfPackageAndEnablesSend)
{
  const TTypeCase Cases[] = {
    {0, 0, "Zarno Main", "AAPP"},
    {0, 1, "KRZ Main", "AAPP"},
    {1, 0, "Zarno Cop", "CCOP"},
    {1, 1, "KRZ Cop", "CCOP"},
  };
  for (const TTypeCase& Case : Cases) {
    SCOPED_TRACE(Case.TypeText);
    const QString Path = WritePackage("good.fwu", {Payload(1001), Case.Kind, Case.Variant, "V2.00 build 17", ""});
    Load(Path);
    EXPECT_EQ(Shown(), (QStringList{Case.TypeText, "V2.00 build 17", "Binary file has been loaded."}));
    EXPECT_TRUE(Form.ButtonSend->isEnabled());
    const TMemoryStream& Image = *TFormMainProbe::BinFile(Form);
    // The payload takes offsets 0 to 1000, the checksum 1001 to 1004 and the tag 1005 to 1008,
    // which makes 1009 bytes.
    ASSERT_EQ(Image.Size(), 1001 + 8);  // payload, checksum, footer tag
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Image.Data()) + 1005, 4), Case.Tag);
    // A load leaves the position at the end, so whoever reads the image afterwards must set the
    // position first.
    EXPECT_EQ(Image.Position(), Image.Size());
  }
}

TEST_F(PackageLoad, ShowsTheVersionTextByteForByteAsLatin1)
{
  // Byte E9 followed by a space is not valid UTF-8, so decoding as UTF-8 would lose the accented
  // letter.
  Load(WritePackage("e9.fwu", {Payload(20), 0, 0, "Caf\xE9 \x01", ""}));
  EXPECT_EQ(Form.EditFWCRC->text(), QString::fromUtf8("Café \u0001"));
}

TEST_F(PackageLoad, ARefusedLoadAfterAGoodOneLeavesNothingUsable)
{
  Load(WritePackage("good.fwu", {Payload(500), 1, 1, "C1", ""}));
  ASSERT_TRUE(Form.ButtonSend->isEnabled());

  // Kind 0 goes with the tag AAPP, as in the cases above, but this package carries CCOP.
  Load(WritePackage("footer.fwu", {Payload(500), 0, 0, "M1", "CCOP"}));
  EXPECT_EQ(Shown(), (QStringList{"Not Specified", "Not Specified", "Corrupted binfile: footer mismatch."}));
  EXPECT_FALSE(Form.ButtonSend->isEnabled());

  // Loads a good package again, so the second refusal also has an enabled button and shown values
  // to clear.
  Load(WritePackage("good.fwu", {Payload(500), 1, 1, "C1", ""}));
  std::vector<std::uint8_t> Damaged =
    MakePackage({Payload(500), 0, 0, "M1", ""}, ZarnoBuildSettings::PackageKey, ZarnoBuildSettings::PackageIV);
  Damaged[100] ^= 0x01;
  Load(Write("damaged.fwu", Damaged));
  EXPECT_EQ(Shown(), (QStringList{"Not Specified", "Not Specified", "Corrupted binfile: CRC mismatch."}));
  EXPECT_FALSE(Form.ButtonSend->isEnabled());
}

TEST_F(PackageLoad, APackageWithoutFirmwareIsRefusedAndCannotBeSent)
{
  // The stream object still exists after the refusal, with size 0.
  Load(WritePackage("empty.fwu", {{}, 0, 0, "M0", ""}));
  EXPECT_EQ(Shown(), (QStringList{"Not Specified", "Not Specified", "Empty binfile: the package holds no firmware."}));
  EXPECT_FALSE(Form.ButtonSend->isEnabled());
  EXPECT_EQ(TFormMainProbe::BinFile(Form)->Size(), 0);
}

TEST_F(PackageLoad, AFileThatCannotBeOpenedIsReportedWithItsPathAndTheSystemsReason)
{
  TErrorBoxRecorder Box;
  const QString Missing = Folder.filePath(QStringLiteral("gone.fwu"));
  Load(Missing);
  // The two-argument arg() fills both markers in one pass, so a percent sign in the path cannot be
  // taken for a marker.
  EXPECT_EQ(Form.LabelStatus->text(),
            QStringLiteral("Cannot open file \"%1\". %2")
                .arg(QDir::toNativeSeparators(Missing), QString::fromStdString(NoSuchFileText())));
  EXPECT_EQ(Form.EditFWType->text(), QStringLiteral("Not Specified"));
  EXPECT_FALSE(Form.ButtonSend->isEnabled());
  EXPECT_TRUE(Box.Texts.isEmpty()) << "a load reports on the status line only";
}

TEST_F(PackageLoad, CancellingTheDialogChangesNothing)
{
  Load(WritePackage("good.fwu", {Payload(64), 0, 1, "K7", ""}));
  const QStringList Before = Shown();
  const std::int64_t SizeBefore = TFormMainProbe::BinFile(Form)->Size();

  Load(QString());  // the dialog returns no file
  // One dialog for the good load and one for the cancelled one, which proves the second click did
  // reach the chooser.
  EXPECT_EQ(DialogsShown, 2);
  EXPECT_EQ(Shown(), Before);
  EXPECT_TRUE(Form.ButtonSend->isEnabled());
  EXPECT_EQ(TFormMainProbe::BinFile(Form)->Size(), SizeBefore);
}

}  // namespace
