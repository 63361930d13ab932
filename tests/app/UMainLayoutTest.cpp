/*
 * Builds the real window and checks what a user meets in it: the place, text, font and state of
 * its controls, the order of the Tab key, typing in the address boxes, the names a screen reader
 * speaks and the status line. Each test makes its own form from OfflineSeams, which registers the
 * font first and fixes the local address, so results do not depend on the machine's network. The
 * layout test walks a table and finds controls by object name, so a renamed control fails there.
 * Tests that send keys show and activate the window first, because keys go to whichever widget has
 * the focus.
 */
#include "app/UFonts.h"
#include "app/UMain.h"
#include "app/UStyle.h"
#include "app/UVersionCheck.h"
#include "tests/app/UErrorBoxRecorder.h"

#include <ZarnoVersion.h>

#include <QAccessible>
#include <QFontInfo>
#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRawFont>
#include <QPushButton>
#include <QTest>

#include "tests/support/UQtPrinters.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Called while the form's constructor argument is made, so the font is registered before the first
// control asks for it.
TFormMainSeams OfflineSeams()
{
  // A static local runs the registration once per process, however many tests build a form.
  static const bool FontsRegistered = !RegisterTahoma().isEmpty();
  (void)FontsRegistered;
  TFormMainSeams Seams;
  // Replaces the lookup of the machine's own address with a fixed answer, so no adapter or network
  // state can affect a test.
  Seams.LocalAddressLookup = [] { return std::string("192.168.1.20"); };
  return Seams;
}

enum class EState { Enabled, Disabled, DisplayOnly };  // display only: read-only, disabled, no tab stop

// One expected control. Place is relative to the parent, as QWidget::pos() is, so moving a panel
// changes the panel's row and not those of the controls inside it.
struct TControlRow {
  const char* Name;
  const char* Parent;
  QRect Place;
  // An empty string is still compared and demands an empty control, as for the EditZarnoIP boxes;
  // nullptr skips the comparison.
  const char* Text;  // nullptr: no text to check
  EState State;
  bool Bold;
};

// The window's control table. Label sizes are those of the text in Tahoma 11 px.
const TControlRow ControlTable[] = {
  {"PanelTop", "FormMain", {0, 0, 485, 233}, nullptr, EState::Enabled, false},
  {"PanelBottom", "FormMain", {0, 233, 485, 33}, nullptr, EState::Enabled, false},
  {"PanelTopTitle", "PanelTop", {6, 6, 473, 35}, "  Zarno Firmware Updater", EState::Enabled, true},
  {"PanelTopLeft", "PanelTop", {6, 46, 275, 181}, nullptr, EState::Enabled, false},
  {"PanelTopRight", "PanelTop", {286, 46, 193, 181}, nullptr, EState::Enabled, false},
  {"LabelYourIP", "PanelTopLeft", {8, 11, 90, 13}, "Your IP Address", EState::Enabled, true},
  {"EditYourIP0", "PanelTopLeft", {111, 8, 34, 21}, nullptr, EState::DisplayOnly, false},
  {"EditYourIP1", "PanelTopLeft", {151, 8, 34, 21}, nullptr, EState::DisplayOnly, false},
  {"EditYourIP2", "PanelTopLeft", {191, 8, 34, 21}, nullptr, EState::DisplayOnly, false},
  {"EditYourIP3", "PanelTopLeft", {231, 8, 34, 21}, nullptr, EState::DisplayOnly, false},
  {"LabelZarno", "PanelTopLeft", {8, 35, 77, 13}, "Zarno Host IP", EState::Enabled, true},
  {"EditZarnoIP0", "PanelTopLeft", {111, 32, 34, 21}, "", EState::Enabled, false},
  {"EditZarnoIP1", "PanelTopLeft", {151, 32, 34, 21}, "", EState::Enabled, false},
  {"EditZarnoIP2", "PanelTopLeft", {191, 32, 34, 21}, "", EState::Enabled, false},
  {"EditZarnoIP3", "PanelTopLeft", {231, 32, 34, 21}, "", EState::Enabled, false},
  {"ButtonRefreshIP", "PanelTopLeft", {111, 56, 154, 21}, "Refresh Local IP", EState::Enabled, false},
  {"LabelNoteTitle", "PanelTopLeft", {8, 83, 26, 13}, "Note", EState::Enabled, true},
  {"LabelNote", "PanelTopLeft", {16, 97, 233, 80},
   "Zarno network server's netmask is \"255.255.255.0\". You need to square your local network adapter's high "
   "three IP address segment with Zarno host IP's. To configure your local network IP, please refer to "
   "Microsoft help page.",
   EState::Enabled, false},
  {"VersionButton", "PanelTopRight", {6, 6, 181, 21}, "Check FW Versions", EState::Enabled, false},
  {"LabelMainVersion", "PanelTopRight", {8, 35, 83, 13}, "Main Firmware", EState::Enabled, true},
  {"EditMainVersion", "PanelTopRight", {105, 32, 81, 21}, "Not Specified", EState::DisplayOnly, false},
  {"LabelCopVersion", "PanelTopRight", {8, 59, 75, 13}, "Co-Processor", EState::Enabled, true},
  {"EditCopVersion", "PanelTopRight", {105, 56, 81, 21}, "Not Specified", EState::DisplayOnly, false},
  {"LabelStatus", "PanelTopRight", {8, 83, 178, 13}, "", EState::Enabled, false},
  {"LabelFWType", "PanelTopRight", {8, 107, 48, 13}, "FW Type", EState::Enabled, true},
  {"EditFWType", "PanelTopRight", {105, 104, 81, 21}, "Not Specified", EState::DisplayOnly, false},
  {"LabelFWCRC", "PanelTopRight", {8, 131, 62, 13}, "FW Version", EState::Enabled, true},
  {"EditFWCRC", "PanelTopRight", {105, 128, 81, 21}, "Not Specified", EState::DisplayOnly, false},
  {"ButtonLoad", "PanelTopRight", {8, 156, 105, 21}, "Load FW Binary", EState::Enabled, false},
  {"ButtonSend", "PanelTopRight", {119, 156, 67, 21}, "Send", EState::Disabled, false},
  {"ProgressBar", "PanelBottom", {6, 8, 473, 17}, nullptr, EState::Enabled, false},
};

// Labels that size themselves to their text. The table's sizes are those of
// the original bold face; the free clone has a line height of 11 pixels where
// the original has 13, and its bold is the regular face emboldened, a little
// narrower than the original bold.
bool SizesItself(const QWidget* Control)
{
  // PanelTopTitle fails the prefix test and so must have its exact table size. LabelNote and
  // LabelStatus are excluded by name because their boxes are fixed whatever text they hold.
  return qobject_cast<const QLabel*>(Control) && Control->objectName().startsWith(u"Label") &&
         Control->objectName() != u"LabelNote" && Control->objectName() != u"LabelStatus";
}

// Tries the text-bearing widget kinds in turn, since QWidget has no common text property. Another
// kind of widget, such as a panel, yields a null string, so its row carries nullptr.
QString TextOf(const QWidget* Control)
{
  if (auto* Label = qobject_cast<const QLabel*>(Control))
    return Label->text();
  if (auto* Edit = qobject_cast<const QLineEdit*>(Control))
    return Edit->text();
  // The cast is to the base class of Qt's buttons, so VersionButton, which has a class of its own,
  // is read like the rest.
  if (auto* Button = qobject_cast<const QAbstractButton*>(Control))
    return Button->text();
  return {};
}

// Checks the window as a whole, then row by row, and last the progress bar's range. The style is
// chosen before the form is built, so the controls take their fonts under its sheet.
TEST(MainWindow, HasEveryControlOfTheLayoutWithItsPlaceTextAndState)
{
  // In the program's own style, whose sheet changes how fonts reach controls.
  auto* Application = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_TRUE(SelectStyle(*Application, QStringLiteral("Slate Classico")));
  TFormMain Form(OfflineSeams());
  Form.show();
  // Lets the pending show and layout events run, so the sizes and fonts read below are the settled
  // ones.
  QCoreApplication::processEvents();
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Zarno FW Updater v") + QLatin1String(ZarnoVersion::Version));
  // Equal size, minimum and maximum mean the user cannot resize the window. The height is that of
  // the two stacked panels, 233 + 33 = 266.
  EXPECT_EQ(Form.size(), QSize(485, 266));
  EXPECT_EQ(Form.minimumSize(), QSize(485, 266));
  EXPECT_EQ(Form.maximumSize(), QSize(485, 266));

  for (const TControlRow& Row : ControlTable) {
    // Adds the row's name to each failure message inside the loop, which would otherwise not tell
    // which control is wrong.
    SCOPED_TRACE(Row.Name);
    auto* Control = Form.findChild<QWidget*>(QLatin1String(Row.Name));
    // Asserts rather than expects, because the lines below dereference the pointer.
    ASSERT_NE(Control, nullptr);
    ASSERT_NE(Control->parentWidget(), nullptr);
    EXPECT_EQ(Control->parentWidget()->objectName(), QLatin1String(Row.Parent));
    EXPECT_EQ(Control->pos(), Row.Place.topLeft());
    // A label that sizes itself must be as wide as its own hint, but may differ a little from the
    // table. LabelYourIP, listed as 90 wide at x 8, may grow to 93 and so end at 101, before the
    // box at 111; its listed height of 13 accepts 11 to 15.
    if (SizesItself(Control)) {
      EXPECT_EQ(Control->width(), Control->sizeHint().width());
      EXPECT_LE(Control->width(), Row.Place.width() + 3) << "runs into the control beside it";
      EXPECT_NEAR(Control->height(), Row.Place.height(), 2);
    } else {
      EXPECT_EQ(Control->size(), Row.Place.size());
    }
    if (Row.Text)
      EXPECT_EQ(TextOf(Control), QString::fromLatin1(Row.Text));
    // A display-only box must be disabled too, so Enabled is the one state for which isEnabled()
    // has to be true.
    EXPECT_EQ(Control->isEnabled(), Row.State == EState::Enabled);
    EXPECT_EQ(Control->font().bold(), Row.Bold);
    // QFontInfo tells the family the system really uses, not the one asked for, so a silent
    // fallback to another font in a control shows up here.
    EXPECT_EQ(QFontInfo(Control->font()).family(), QFontInfo(WindowFont(11)).family());
    // One face for every control, bold or not: a bold face of its own would
    // set the labels apart from the rest.
    EXPECT_EQ(QRawFont::fromFont(Control->font()).styleName(), QRawFont::fromFont(WindowFont(11)).styleName());
    EXPECT_EQ(Control->font().pixelSize(), Control == Form.PanelTopTitle ? 15 : 11);
    if (auto* Edit = qobject_cast<QLineEdit*>(Control)) {
      // The comparisons work both ways: display-only boxes must be read-only and out of the tab
      // order, and the address boxes must be neither.
      EXPECT_EQ(Edit->isReadOnly(), Row.State == EState::DisplayOnly);
      EXPECT_EQ(Edit->focusPolicy() == Qt::NoFocus, Row.State == EState::DisplayOnly);
      EXPECT_EQ(Edit->alignment(), Qt::AlignCenter);
      // 32767 is QLineEdit's default maximum.
      EXPECT_EQ(Edit->maxLength(), 32767) << "no edit box limits its length";
    }
  }
  EXPECT_EQ(Form.ProgressBar->minimum(), 0);
  EXPECT_EQ(Form.ProgressBar->maximum(), 100);
  EXPECT_EQ(Form.ProgressBar->value(), 0);
  // The style sheet belongs to the application and outlives the form, so it is cleared here to
  // keep it from the tests that follow.
  Application->setStyleSheet(QString());
}

// Needs no visible window, since the focus chain exists as soon as the widgets do. The chain also
// holds widgets that Tab skips, which is why the disabled display boxes appear in the expected
// lists.
TEST(MainWindow, OrdersEachPanelsControlsForTheTabKey)
{
  TFormMain Form(OfflineSeams());
  const std::map<QString, QStringList> Expected = {
    {"FormMain", {"PanelTop", "PanelBottom"}},
    {"PanelTop", {"PanelTopLeft", "PanelTopRight", "PanelTopTitle"}},
    {"PanelTopLeft",
     {"EditZarnoIP0", "EditZarnoIP1", "EditZarnoIP2", "EditZarnoIP3", "ButtonRefreshIP", "EditYourIP0",
      "EditYourIP1", "EditYourIP2", "EditYourIP3"}},
    {"PanelTopRight",
     {"VersionButton", "EditMainVersion", "ButtonLoad", "ButtonSend", "EditCopVersion", "EditFWType",
      "EditFWCRC"}},
    {"PanelBottom", {"ProgressBar"}},
  };
  // The focus chain, read per parent; labels take no part in it.
  std::map<QString, QStringList> Actual;
  // The chain is a ring, so the walk ends on coming back to the form. Names are grouped by parent
  // in the order met; an unexpected widget that is not a label adds an entry and fails the
  // comparison.
  for (QWidget* W = Form.nextInFocusChain(); W != &Form; W = W->nextInFocusChain())
    if (!qobject_cast<QLabel*>(W) || W == Form.PanelTopTitle)
      Actual[W->parentWidget()->objectName()] << W->objectName();
  EXPECT_EQ(Actual, Expected);
}

// Notes the focused control before each press, so the result has as many names as presses and
// starts with EditZarnoIP0. The window must be active, or focusWidget() may be null and the
// dereference fails.
QStringList TabCycle(TFormMain& Form, int Presses)
{
  QStringList Visited;
  Form.EditZarnoIP0->setFocus();
  for (int I = 0; I < Presses; ++I) {
    Visited << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return Visited;
}

TEST(MainWindow, TabGoesThroughTheAddressBoxesAndEnabledButtonsAndBack)
{
  TFormMain Form(OfflineSeams());
  Form.show();
  QApplication::setActiveWindow(&Form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));

  // Seven controls take part while ButtonSend is disabled, so the eighth name shows the wrap to
  // the start. Enabling ButtonSend below makes eight stops and needs nine presses.
  EXPECT_EQ(TabCycle(Form, 8), (QStringList{"EditZarnoIP0", "EditZarnoIP1", "EditZarnoIP2", "EditZarnoIP3",
                                            "ButtonRefreshIP", "VersionButton", "ButtonLoad", "EditZarnoIP0"}));
  Form.ButtonSend->setEnabled(true);
  EXPECT_EQ(TabCycle(Form, 9), (QStringList{"EditZarnoIP0", "EditZarnoIP1", "EditZarnoIP2", "EditZarnoIP3",
                                            "ButtonRefreshIP", "VersionButton", "ButtonLoad", "ButtonSend",
                                            "EditZarnoIP0"}));
}

// Types each character into whichever control has the focus at that moment.
void TypeIntoFocus(const QString& Text)
{
  // The focus is asked for again at each character, because a point typed in the middle of the
  // text moves it to another box.
  for (const QChar Ch : Text)
    QTest::keyClick(QApplication::focusWidget(), Ch.toLatin1());
}

// As people type addresses: "." (or the keypad's decimal key) moves on to
// the next box and never enters a box; in the last box it does nothing.
TEST(MainWindow, APointMovesToTheNextAddressBox)
{
  TFormMain Form(OfflineSeams());
  Form.show();
  QApplication::setActiveWindow(&Form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  Form.EditZarnoIP0->setFocus();
  // Leaves 192 in the first box and 168 in the second. The keypad point and the keypad comma below
  // then lead to the third and fourth boxes, and the point after 7 has nowhere further to go.
  TypeIntoFocus(QStringLiteral("192.168"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period, Qt::KeypadModifier);
  TypeIntoFocus(QStringLiteral("1"));
  // A keypad whose decimal key types a comma.
  QKeyEvent KeypadComma(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
  // sendEvent delivers the event before it returns, so an event on the stack is fine here; a
  // posted one would have to be on the heap.
  QApplication::sendEvent(QApplication::focusWidget(), &KeypadComma);
  TypeIntoFocus(QStringLiteral("7."));
  EXPECT_EQ(QApplication::focusWidget(), Form.EditZarnoIP3);
  EXPECT_EQ((QStringList{Form.EditZarnoIP0->text(), Form.EditZarnoIP1->text(), Form.EditZarnoIP2->text(),
                         Form.EditZarnoIP3->text()}),
            (QStringList{"192", "168", "1", "7"}));

  // Into a box that holds text, the point selects it, so typing replaces it.
  Form.EditZarnoIP0->setFocus();
  // The second box still holds 168. Without the selection the new digits would join the old ones
  // instead of leaving just 10.
  TypeIntoFocus(QStringLiteral(".10"));
  EXPECT_EQ(Form.EditZarnoIP1->text(), QStringLiteral("10"));
}

// What a screen reader speaks for each control, read through the toolkit's
// accessibility interface. Labels and buttons speak their own text.
TEST(MainWindow, EveryControlHasANameAScreenReaderCanSpeak)
{
  TFormMain Form(OfflineSeams());
  const std::pair<const char*, const char*> Names[] = {
      {"EditYourIP0", "Your IP Address, part 1 of 4"}, {"EditYourIP3", "Your IP Address, part 4 of 4"},
      {"EditZarnoIP0", "Zarno Host IP, part 1 of 4"},  {"EditZarnoIP1", "Zarno Host IP, part 2 of 4"},
      {"EditZarnoIP2", "Zarno Host IP, part 3 of 4"},  {"EditZarnoIP3", "Zarno Host IP, part 4 of 4"},
      {"EditMainVersion", "Main Firmware"},            {"EditCopVersion", "Co-Processor"},
      {"EditFWType", "FW Type"},                       {"EditFWCRC", "FW Version"},
      {"ProgressBar", "Upload progress"},              {"LabelYourIP", "Your IP Address"},
      {"LabelNoteTitle", "Note"},                      {"ButtonRefreshIP", "Refresh Local IP"},
      {"VersionButton", "Check FW Versions"},          {"ButtonSend", "Send"},
  };
  for (const auto& [Object, Name] : Names) {
    SCOPED_TRACE(Object);
    auto* Control = Form.findChild<QWidget*>(QLatin1String(Object));
    ASSERT_NE(Control, nullptr);
    // Qt keeps ownership of the returned interface, so the test must not delete it.
    QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Control);
    ASSERT_NE(Accessible, nullptr);
    EXPECT_EQ(Accessible->text(QAccessible::Name), QLatin1String(Name));
  }
  // And none is left without a name.
  for (QWidget* Control : Form.findChildren<QWidget*>()) {
    // Sweeps the kinds of control that take input or show progress, so a newly added one without a
    // name fails even if the table above was not extended. The object name in the message tells
    // which.
    if (qobject_cast<QLineEdit*>(Control) || qobject_cast<QAbstractButton*>(Control) ||
        qobject_cast<QProgressBar*>(Control))
      EXPECT_FALSE(QAccessible::queryAccessibleInterface(Control)->text(QAccessible::Name).isEmpty())
          << Control->objectName().toStdString();
  }
}

TEST(StatusLine, ShowsOneCentredLineCutAtBothEdges)
{
  TFormMain Form(OfflineSeams());
  // The text is cut at the line break, so the second line never reaches the label.
  Form.SetStatus(QStringLiteral("first line\nsecond line"));
  EXPECT_EQ(Form.LabelStatus->text(), QStringLiteral("first line"));
  Form.SetStatus(QStringLiteral("Cannot open file \"/a/very/long/folder/name/that/is/wider/than/the/line.fwu\"."));
  // A text wider than the label must neither stretch it nor wrap; the overhang is clipped, evenly
  // on both sides because of the centring.
  EXPECT_EQ(Form.LabelStatus->size(), QSize(178, 13));
  EXPECT_FALSE(Form.LabelStatus->wordWrap());
  EXPECT_EQ(Form.LabelStatus->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(Form.LabelStatus->textFormat(), Qt::PlainText) << "a status text is never read as markup";
}

// The window's own status texts are read whole: each fits the line in the
// window's face as the system draws it (hinted glyph advances added up are
// wider than the face's design, enough to cut the longest one).
TEST(StatusLine, TheWindowsOwnTextsFitTheLine)
{
  TFormMain Form(OfflineSeams());
  for (const char* Text : {"Successfully got the Zarno versions.", "Connection failed.", "Binary file has been loaded.",
                           "Waiting for load complete message..", "Sending...", "Send completed.", "FTP connnection failed"}) {
    SCOPED_TRACE(Text);
    // The limit is the label's fixed width, 178 pixels in the control table. A longer wording or a
    // larger font would fail here before a user saw it clipped.
    EXPECT_LE(Form.LabelStatus->fontMetrics().horizontalAdvance(QString::fromLatin1(Text)), Form.LabelStatus->width());
  }
}

}  // namespace
