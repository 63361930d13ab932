// Records what would have gone to the modal error box, for the life of the object.
#pragma once

#include "app/UErrorBox.h"

#include <QStringList>

struct TErrorBoxRecorder {
  QStringList Titles;
  QStringList Texts;

  TErrorBoxRecorder()
  {
    SetErrorBoxPresenter([this](const QString& Title, const QString& Text) {
      Titles << Title;
      Texts << Text;
    });
  }
  ~TErrorBoxRecorder() { SetErrorBoxPresenter({}); }
};
