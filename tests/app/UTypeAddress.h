// Types a device address into the window's four octet boxes, one text per
// box, as the user does.
#pragma once

#include "app/UMain.h"

#include <QLineEdit>

inline void TypeDeviceAddress(TFormMain& Form, const char* A, const char* B, const char* C, const char* D)
{
  Form.EditZarnoIP0->setText(QLatin1String(A));
  Form.EditZarnoIP1->setText(QLatin1String(B));
  Form.EditZarnoIP2->setText(QLatin1String(C));
  Form.EditZarnoIP3->setText(QLatin1String(D));
}
