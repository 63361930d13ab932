#include "app/UDigitsOnly.h"

#include <QKeyEvent>
#include <QLineEdit>

void TDigitsOnlyFilter::Apply(QLineEdit* Edit) { Edit->installEventFilter(new TDigitsOnlyFilter(Edit)); }

bool TDigitsOnlyFilter::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() == QEvent::KeyPress) {
    const auto* Key = static_cast<QKeyEvent*>(Event);
    // Keys that type a character must type a digit; editing and navigation
    // keys and shortcuts (no text, or a control character) pass.
    const QString Text = Key->text();
    const bool Types = !Text.isEmpty() && Text.front().isPrint();
    const bool Shortcut = Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (Types && !Shortcut) {
      for (QChar Ch : Text)
        if (Ch < u'0' || Ch > u'9')
          return true;
    }
  }
  return QObject::eventFilter(Watched, Event);
}
