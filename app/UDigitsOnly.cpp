#include "app/UDigitsOnly.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool IsDigit(QChar Ch) { return Ch >= u'0' && Ch <= u'9'; }

// A key types its text into a line edit unless it is a control character
// (editing and navigation keys) or Ctrl is held without Alt (shortcuts such
// as Ctrl+V). Alt, AltGr (Ctrl+Alt) and Meta still type text, and a format
// character (a joiner, a direction mark) is typed with Ctrl too.
bool TypesNonDigit(const QKeyEvent& Key)
{
  const bool Shortcut =
      (Key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::ControlModifier;
  for (const QChar Ch : Key.text()) {
    if (Ch.category() == QChar::Other_Format)
      return true;
    if (!Shortcut && !IsDigit(Ch) && Ch.category() != QChar::Other_Control)
      return true;
  }
  return false;
}

// "." from the main keyboard, or the keypad's decimal key whatever it types
// ("." or ","), without a modifier that makes it a shortcut.
bool IsPointKey(const QKeyEvent& Key)
{
  if (Key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  const bool Keypad = Key.modifiers() & Qt::KeypadModifier;
  return Key.text() == u"." || (Keypad && (Key.key() == Qt::Key_Period || Key.key() == Qt::Key_Comma));
}

QString DigitsOf(const QString& Text)
{
  QString Digits;
  for (const QChar Ch : Text)
    if (IsDigit(Ch))
      Digits += Ch;
  return Digits;
}

}  // namespace

TDigitsOnlyFilter::TDigitsOnlyFilter(QLineEdit* Edit, QWidget* Next) : QObject(Edit), FNext(Next) {}

void TDigitsOnlyFilter::Apply(QLineEdit* Edit, QWidget* Next) { Edit->installEventFilter(new TDigitsOnlyFilter(Edit, Next)); }

bool TDigitsOnlyFilter::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() == QEvent::KeyPress) {
    const auto& Key = *static_cast<QKeyEvent*>(Event);
    if (IsPointKey(Key)) {
      if (FNext)
        FNext->setFocus(Qt::TabFocusReason);  // selects the next box's text, as Tab does
      return true;
    }
    return TypesNonDigit(Key) || QObject::eventFilter(Watched, Event);
  }

  if (Event->type() == QEvent::InputMethod) {
    const auto* Input = static_cast<QInputMethodEvent*>(Event);
    const QString Digits = DigitsOf(Input->commitString());
    // A composition shows its characters in the box before they are
    // committed: only the digits of what is committed reach it.
    if (Digits != Input->commitString() || !Input->preeditString().isEmpty()) {
      QInputMethodEvent Filtered;
      Filtered.setCommitString(Digits, Input->replacementStart(), Input->replacementLength());
      QCoreApplication::sendEvent(Watched, &Filtered);
      return true;
    }
  }
  return QObject::eventFilter(Watched, Event);
}
