#include "app/UMain.h"
#include "tests/app/UErrorBoxRecorder.h"
#include "tests/app/UFormMainProbe.h"
#include "version/UVersionCheck.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/UQtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QStringList LocalBoxes(const TFormMain& Form)
{
  return {Form.EditYourIP0->text(), Form.EditYourIP1->text(), Form.EditYourIP2->text(), Form.EditYourIP3->text()};
}

struct TSplitCase {
  const char* Address;
  std::array<const char*, 4> Boxes;
};

TEST(LocalAddress, SplitsIntoTheFourBoxesAsTheRefreshShowsIt)
{
  const TSplitCase Cases[] = {
    {"192.168.1.20", {"192", "168", "1", "20"}},
    {"", {"", "", "", ""}},
    {"10.1", {"10", "", "", "1"}},
    {"10.1.2", {"10", "1", "", "2"}},
    {"nodots", {"", "", "", "nodots"}},
    {".1.2.3", {"", "1", "2", "3"}},
    {"1.2.3.4.5", {"1", "2", "3", "4.5"}},
    {"1...", {"1", "", "", ""}},
  };
  std::string Next;
  TFormMainSeams Seams;
  Seams.LocalAddressLookup = [&] { return Next; };
  Next = "0.0.0.0";
  TFormMain Form(Seams);
  for (const TSplitCase& Case : Cases) {
    Next = Case.Address;
    Form.ButtonRefreshIP->click();
    EXPECT_EQ(LocalBoxes(Form), (QStringList{Case.Boxes[0], Case.Boxes[1], Case.Boxes[2], Case.Boxes[3]}))
      << Case.Address;
  }
}

TEST(LocalAddress, FillsTheBoxesBeforeTheWindowIsShown)
{
  TFormMainSeams Seams;
  Seams.LocalAddressLookup = [] { return std::string("192.168.1.20"); };
  TFormMain Form(Seams);
  EXPECT_EQ(LocalBoxes(Form), (QStringList{"192", "168", "1", "20"}));
}

TEST(LocalAddress, AFailedLookupKeepsTheBoxesAndShowsTheError)
{
  bool Fail = false;
  TFormMainSeams Seams;
  Seams.LocalAddressLookup = [&]() -> std::string {
    if (Fail)
      throw std::runtime_error("Host not found");
    return "192.168.1.20";
  };
  TFormMain Form(Seams);
  TErrorBoxRecorder Box;
  Fail = true;
  Form.EditZarnoIP0->setText(QStringLiteral("7"));
  Form.ButtonRefreshIP->click();
  EXPECT_EQ(Box.Texts, QStringList{QStringLiteral("Host not found.")});
  EXPECT_EQ(LocalBoxes(Form), (QStringList{"192", "168", "1", "20"}));
  EXPECT_EQ(Form.EditZarnoIP0->text(), QStringLiteral("7")) << "the refresh never touches the device address";
  EXPECT_EQ(TFormMainProbe::VersionButton(Form)->Host(), QStringLiteral("7..."));
}

TEST(LocalAddress, AFailedLookupAtStartUpStillMakesEveryObject)
{
  TErrorBoxRecorder Box;
  TFormMainSeams Seams;
  Seams.LocalAddressLookup = []() -> std::string { throw std::runtime_error("Host not found."); };
  TFormMain Form(Seams);
  EXPECT_EQ(Box.Texts, QStringList{QStringLiteral("Host not found.")});
  EXPECT_NE(TFormMainProbe::VersionButton(Form), nullptr);
  EXPECT_NE(TFormMainProbe::BinFile(Form), nullptr);
  EXPECT_NE(TFormMainProbe::FTPClient(Form), nullptr);
  EXPECT_NE(TFormMainProbe::ProgressTimer(Form), nullptr);
  EXPECT_EQ(TFormMainProbe::VersionButton(Form)->Port(), 7000);
  EXPECT_EQ(LocalBoxes(Form), (QStringList{"", "", "", ""}));
}

TEST(DeviceAddress, JoinsTheFourBoxesUnchangedOnEveryChange)
{
  TFormMainSeams Seams;
  Seams.LocalAddressLookup = [] { return std::string(); };
  TFormMain Form(Seams);
  TVersionButton* Button = TFormMainProbe::VersionButton(Form);
  EXPECT_EQ(Button->Host(), QString()) << "empty until the first change";

  QTest::keyClicks(Form.EditZarnoIP0, QStringLiteral("1"));
  EXPECT_EQ(Button->Host(), QStringLiteral("1..."));

  Form.EditZarnoIP0->setText(QStringLiteral("010"));
  Form.EditZarnoIP1->setText(QStringLiteral("168"));
  Form.EditZarnoIP2->setText(QStringLiteral("1"));
  Form.EditZarnoIP3->setText(QStringLiteral("300"));
  EXPECT_EQ(Button->Host(), QStringLiteral("010.168.1.300"));

  for (QLineEdit* Edit : {Form.EditZarnoIP0, Form.EditZarnoIP1, Form.EditZarnoIP2, Form.EditZarnoIP3})
    Edit->clear();
  EXPECT_EQ(Button->Host(), QStringLiteral("..."));
}

TEST(DeviceAddress, BoxesTakeOnlyDigitsAsTypedInput)
{
  TFormMainSeams Seams;
  Seams.LocalAddressLookup = [] { return std::string(); };
  TFormMain Form(Seams);
  QTest::keyClicks(Form.EditZarnoIP2, QStringLiteral("1a2.3 -4"));
  EXPECT_EQ(Form.EditZarnoIP2->text(), QStringLiteral("1234"));
  QTest::keyClick(Form.EditZarnoIP2, Qt::Key_Backspace);
  EXPECT_EQ(Form.EditZarnoIP2->text(), QStringLiteral("123"));
  EXPECT_EQ(TFormMainProbe::VersionButton(Form)->Host(), QStringLiteral("..123."));
}

}  // namespace
