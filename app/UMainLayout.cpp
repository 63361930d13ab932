// The window's stored layout: every control with its name, place, size,
// text, font and state. Places are pixels within the parent at 96 dpi; the
// panels' one-pixel raised bevel and the alignment margins are already in them.
#include "app/UMain.h"

#include "app/UDigitsOnly.h"
#include "app/UFonts.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

QFrame* MakePanel(QWidget* Parent, const char* Name, QRect Place)
{
  auto* Panel = new QFrame(Parent);
  Panel->setObjectName(QLatin1String(Name));
  Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel->setLineWidth(1);
  Panel->setGeometry(Place);
  Panel->setFont(WindowFont(11));
  return Panel;
}

// Every control gets its font set explicitly: under a style sheet the toolkit
// does not hand the window's font down to the controls.

// A label sizes itself to its text unless it is marked fixed size.
QLabel* MakeLabel(QWidget* Parent, const char* Name, QPoint Place, const char* Text, bool Bold)
{
  auto* Label = new QLabel(QString::fromLatin1(Text), Parent);
  Label->setObjectName(QLatin1String(Name));
  Label->setTextFormat(Qt::PlainText);
  Label->setFont(WindowFont(11, Bold));
  Label->move(Place);
  Label->adjustSize();
  return Label;
}

QLineEdit* MakeEdit(QWidget* Parent, const char* Name, QRect Place, const char* Text = "")
{
  auto* Edit = new QLineEdit(QString::fromLatin1(Text), Parent);
  Edit->setObjectName(QLatin1String(Name));
  Edit->setGeometry(Place);
  Edit->setFont(WindowFont(11));
  Edit->setAlignment(Qt::AlignCenter);
  return Edit;
}

// Four octet boxes in the numbers-only style; "." moves on to the next box.
// A screen reader speaks each as its row's label and its place in the row.
void MakeOctetRow(const QLabel* Label, QLineEdit* const (&Boxes)[4])
{
  for (int I = 0; I < 4; ++I) {
    TDigitsOnlyFilter::Apply(Boxes[I], I < 3 ? Boxes[I + 1] : nullptr);
    Boxes[I]->setAccessibleName(QStringLiteral("%1, part %2 of 4").arg(Label->text()).arg(I + 1));
  }
}

// A shown value, spoken under the name of the label beside it.
void NameAfter(QWidget* Control, const QLabel* Label) { Control->setAccessibleName(Label->text()); }

// The local-address boxes and the four version and package boxes: shown,
// never edited, skipped by the Tab key.
void MakeDisplayOnly(QLineEdit* Edit)
{
  Edit->setReadOnly(true);
  Edit->setEnabled(false);
  Edit->setFocusPolicy(Qt::NoFocus);
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, QRect Place, const char* Text)
{
  auto* Button = new QPushButton(QString::fromLatin1(Text), Parent);
  Button->setObjectName(QLatin1String(Name));
  Button->setGeometry(Place);
  Button->setFont(WindowFont(11));
  Button->setAutoDefault(false);
  return Button;
}

}  // namespace

void TFormMain::CreateControls()
{
  setFont(WindowFont(11));

  PanelTop = MakePanel(this, "PanelTop", {0, 0, 485, 233});
  PanelBottom = MakePanel(this, "PanelBottom", {0, 233, 485, 33});

  // A label under the product's name for it; the two leading blanks are the product's (docs/naming.md).
  PanelTopTitle = new QLabel(QStringLiteral("  Zarno Firmware Updater"), PanelTop);
  PanelTopTitle->setObjectName(QStringLiteral("PanelTopTitle"));
  PanelTopTitle->setTextFormat(Qt::PlainText);
  PanelTopTitle->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PanelTopTitle->setLineWidth(1);
  PanelTopTitle->setGeometry(6, 6, 473, 35);
  PanelTopTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  PanelTopTitle->setFont(WindowFont(15, true));

  PanelTopLeft = MakePanel(PanelTop, "PanelTopLeft", {6, 46, 275, 181});
  PanelTopRight = MakePanel(PanelTop, "PanelTopRight", {286, 46, 193, 181});

  // The address panel.
  QWidget* Left = PanelTopLeft;
  LabelYourIP = MakeLabel(Left, "LabelYourIP", {8, 11}, "Your IP Address", true);
  EditYourIP0 = MakeEdit(Left, "EditYourIP0", {111, 8, 34, 21});
  EditYourIP1 = MakeEdit(Left, "EditYourIP1", {151, 8, 34, 21});
  EditYourIP2 = MakeEdit(Left, "EditYourIP2", {191, 8, 34, 21});
  EditYourIP3 = MakeEdit(Left, "EditYourIP3", {231, 8, 34, 21});
  MakeOctetRow(LabelYourIP, {EditYourIP0, EditYourIP1, EditYourIP2, EditYourIP3});
  for (QLineEdit* Edit : {EditYourIP0, EditYourIP1, EditYourIP2, EditYourIP3})
    MakeDisplayOnly(Edit);
  LabelZarno = MakeLabel(Left, "LabelZarno", {8, 35}, "Zarno Host IP", true);
  EditZarnoIP0 = MakeEdit(Left, "EditZarnoIP0", {111, 32, 34, 21});
  EditZarnoIP1 = MakeEdit(Left, "EditZarnoIP1", {151, 32, 34, 21});
  EditZarnoIP2 = MakeEdit(Left, "EditZarnoIP2", {191, 32, 34, 21});
  EditZarnoIP3 = MakeEdit(Left, "EditZarnoIP3", {231, 32, 34, 21});
  MakeOctetRow(LabelZarno, {EditZarnoIP0, EditZarnoIP1, EditZarnoIP2, EditZarnoIP3});
  ButtonRefreshIP = MakeButton(Left, "ButtonRefreshIP", {111, 56, 154, 21}, "Refresh Local IP");
  LabelNoteTitle = MakeLabel(Left, "LabelNoteTitle", {8, 83}, "Note", true);
  // The note's wording, "IP's" too, is the product's own, kept (docs/naming.md).
  LabelNote = MakeLabel(Left, "LabelNote", {16, 97},
                        "Zarno network server's netmask is \"255.255.255.0\". You need to square your local "
                        "network adapter's high three IP address segment with Zarno host IP's. To configure "
                        "your local network IP, please refer to Microsoft help page.",
                        false);
  LabelNote->setWordWrap(true);
  LabelNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelNote->setGeometry(16, 97, 233, 80);

  // Versions, package and status.
  QWidget* Right = PanelTopRight;
  LabelMainVersion = MakeLabel(Right, "LabelMainVersion", {8, 35}, "Main Firmware", true);
  EditMainVersion = MakeEdit(Right, "EditMainVersion", {105, 32, 81, 21}, "Not Specified");
  LabelCopVersion = MakeLabel(Right, "LabelCopVersion", {8, 59}, "Co-Processor", true);
  EditCopVersion = MakeEdit(Right, "EditCopVersion", {105, 56, 81, 21}, "Not Specified");
  LabelStatus = MakeLabel(Right, "LabelStatus", {8, 83}, "", false);
  LabelStatus->setGeometry(8, 83, 178, 13);
  LabelStatus->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  LabelStatus->setWordWrap(false);
  LabelFWType = MakeLabel(Right, "LabelFWType", {8, 107}, "FW Type", true);
  LabelFWCRC = MakeLabel(Right, "LabelFWCRC", {8, 131}, "FW Version", true);
  EditFWType = MakeEdit(Right, "EditFWType", {105, 104, 81, 21}, "Not Specified");
  EditFWCRC = MakeEdit(Right, "EditFWCRC", {105, 128, 81, 21}, "Not Specified");
  for (QLineEdit* Edit : {EditMainVersion, EditCopVersion, EditFWType, EditFWCRC})
    MakeDisplayOnly(Edit);
  NameAfter(EditMainVersion, LabelMainVersion);
  NameAfter(EditCopVersion, LabelCopVersion);
  NameAfter(EditFWType, LabelFWType);
  NameAfter(EditFWCRC, LabelFWCRC);
  ButtonLoad = MakeButton(Right, "ButtonLoad", {8, 156, 105, 21}, "Load FW Binary");
  ButtonSend = MakeButton(Right, "ButtonSend", {119, 156, 67, 21}, "Send");
  ButtonSend->setEnabled(false);

  ProgressBar = new QProgressBar(PanelBottom);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(6, 8, 473, 17);
  ProgressBar->setFont(WindowFont(11));
  ProgressBar->setOrientation(Qt::Horizontal);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setAccessibleName(QStringLiteral("Upload progress"));
}
