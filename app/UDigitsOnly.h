// The numbers-only edit style: a box takes only digits as typed input, from
// the keyboard with any modifier and from an input method (dead keys,
// compose). Pasting is not filtered, as with the system's own style.
#pragma once

#include <QObject>

class QLineEdit;

class TDigitsOnlyFilter : public QObject {
public:
  using QObject::QObject;
  // Installs one filter, owned by Edit, on Edit.
  static void Apply(QLineEdit* Edit);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};
