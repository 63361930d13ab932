// The numbers-only edit style: a box takes only digits as typed input, from
// the keyboard with any modifier and from an input method (dead keys,
// compose). Pasting is not filtered, as with the system's own style. In a
// row of octet boxes "." (also the keypad's decimal key) moves on to the next
// box, as people type addresses.
#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

class TDigitsOnlyFilter : public QObject {
public:
  // Installs one filter, owned by Edit, on Edit. Next: the box that "."
  // moves the focus to; none: "." does nothing.
  static void Apply(QLineEdit* Edit, QWidget* Next = nullptr);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  TDigitsOnlyFilter(QLineEdit* Edit, QWidget* Next);

  QPointer<QWidget> FNext;
};
