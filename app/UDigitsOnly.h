// The numbers-only edit style: a box takes only digit keys as typed input.
// Pasting is not filtered, as with the system's own style.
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
