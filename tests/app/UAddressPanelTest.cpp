/*
 * Drives a real TFormMain through its widgets and checks two sets of four address boxes: the local
 * address, filled from a lookup, and the device address, typed by the user. Each test replaces the
 * lookup through TFormMainSeams before it builds the form, because the constructor already calls
 * it. Results are read from the boxes, from the Host of the version button, which follows the
 * device boxes, and from TErrorBoxRecorder, which catches what would otherwise open a modal box.
 * Some lookups capture local variables by reference, so those are declared before the form.
 */
#include "app/UMain.h"
#include "app/UVersionCheck.h"
#include "tests/app/UErrorBoxRecorder.h"
#include "tests/app/UFormMainProbe.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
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
  // The expected boxes follow one rule: each of the first three takes the text up to the next dot,
  // or stays empty when no dot is left, and the last takes the remainder. So "10.1" gives 10, then
  // nothing twice, then 1, and "1.2.3.4.5" leaves "4.5" for the last box.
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
  // The constructor looks the address up too; this value differs from every case, so the expected
  // boxes can only come from the click.
  Next = "0.0.0.0";
  TFormMain Form(Seams);
  for (const TSplitCase& Case : Cases) {
    Next = Case.Address;
    // One form serves all cases, so the empty address must clear what the case before it left.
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
  // Set only now, so that the constructor's lookup succeeded and there are boxes to keep.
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
  // Must exist before the form, since the constructor itself reports the failed lookup.
  TErrorBoxRecorder Box;
  TFormMainSeams Seams;
  // This message already ends with a full stop, so the box must not show a second one.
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
  // Neither the leading zero nor the value above 255 is corrected.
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
  // Of the eight characters only 1, 2, 3 and 4 may arrive.
  QTest::keyClicks(Form.EditZarnoIP2, QStringLiteral("1a2.3 -4"));
  EXPECT_EQ(Form.EditZarnoIP2->text(), QStringLiteral("1234"));
  QTest::keyClick(Form.EditZarnoIP2, Qt::Key_Backspace);
  EXPECT_EQ(Form.EditZarnoIP2->text(), QStringLiteral("123"));
  EXPECT_EQ(TFormMainProbe::VersionButton(Form)->Host(), QStringLiteral("..123."));
}

// Letters typed with Alt, AltGr (Ctrl+Alt) or Meta held, or composed by an
// input method, are typed text too; only Ctrl alone makes a shortcut.
TEST(DeviceAddress, NoModifierOrInputMethodTypesANonDigit)
{
  struct TKeyCase {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
  };
  const TKeyCase Keys[] = {
      {"Alt", Qt::Key_A, Qt::AltModifier, QStringLiteral("a")},
      {"AltGr", Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("@")},
      {"AltGr and Shift", Qt::Key_Egrave, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("È")},
      {"Meta", Qt::Key_X, Qt::MetaModifier, QStringLiteral("x")},
      {"Shift", Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")},
      {"keypad point", Qt::Key_Period, Qt::KeypadModifier, QStringLiteral(".")},
      {"joiner with Ctrl", Qt::Key_unknown, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x200C))},
      {"letter outside the basic plane", Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(U"\U0001D400")},
  };
  TFormMainSeams Seams;
  Seams.LocalAddressLookup = [] { return std::string(); };
  TFormMain Form(Seams);
  QLineEdit* Box = Form.EditZarnoIP1;
  for (const TKeyCase& Case : Keys) {
    SCOPED_TRACE(Case.Name);
    Box->setText(QStringLiteral("1"));
    // Built by hand to pair key, modifiers and text freely; sendEvent delivers it before it
    // returns, so the box can be checked at once.
    QKeyEvent Press(QEvent::KeyPress, Case.Key, Case.Modifiers, Case.Text);
    QApplication::sendEvent(Box, &Press);
    EXPECT_EQ(Box->text(), QStringLiteral("1"));
  }

  // Digits still come in with a modifier that types; Ctrl+A is a shortcut.
  Box->setText(QStringLiteral("1"));
  // setText leaves the cursor at the end, so the 2 lands after the 1.
  QKeyEvent AltDigit(QEvent::KeyPress, Qt::Key_2, Qt::AltModifier, QStringLiteral("2"));
  QApplication::sendEvent(Box, &AltDigit);
  EXPECT_EQ(Box->text(), QStringLiteral("12"));
  QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Box->selectedText(), QStringLiteral("12"));

  // An input method: a dead key composing "é", then a commit of "3é4".
  Box->setText(QStringLiteral("1"));
  // The first argument is only preedit text, which is not part of text() until it is committed.
  QInputMethodEvent Composing(QStringLiteral("´"), {});
  QApplication::sendEvent(Box, &Composing);
  QInputMethodEvent Commit;
  Commit.setCommitString(QStringLiteral("3é4"));
  QApplication::sendEvent(Box, &Commit);
  EXPECT_EQ(Box->text(), QStringLiteral("134"));
  EXPECT_EQ(TFormMainProbe::VersionButton(Form)->Host(), QStringLiteral(".134.."));

  // Pasting is not filtered, as with the system's numbers-only style.
  Box->clear();
  // insert reaches the box without a key or input-method event.
  Box->insert(QStringLiteral("1a"));
  EXPECT_EQ(Box->text(), QStringLiteral("1a"));
}

}  // namespace
