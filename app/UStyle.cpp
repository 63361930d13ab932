/*
 * Turns a style name into a resource path, reads the style sheet stored there and applies it to
 * the whole application, over the Fusion style and a fixed palette. The resource is opened before
 * anything is changed, so a missing style leaves the look as it was. That failure goes to the
 * caller's presenter or, without one, to a modal dialog.
 */
#include "app/UStyle.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>

namespace {

void ShowStyleNotFound(const QString& Text)
{
  QMessageBox Box(QMessageBox::Critical, QCoreApplication::applicationName(), Text, QMessageBox::Close);
  // Plain text keeps Qt from taking markup in the style name for rich text.
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

// The slate palette behind the style sheet, so that parts the sheet does not
// name (disabled texts, selections) stay in the same calm greys.
QPalette SlatePalette()
{
  QPalette Palette;
  const QColor Face(0xd9, 0xdd, 0xe2);
  const QColor Text(0x1f, 0x26, 0x2e);
  Palette.setColor(QPalette::Window, Face);
  Palette.setColor(QPalette::Button, Face);
  Palette.setColor(QPalette::Base, QColor(0xf7, 0xf8, 0xfa));
  Palette.setColor(QPalette::AlternateBase, Face);
  Palette.setColor(QPalette::WindowText, Text);
  Palette.setColor(QPalette::ButtonText, Text);
  Palette.setColor(QPalette::Text, Text);
  Palette.setColor(QPalette::Highlight, QColor(0x4a, 0x5d, 0x73));
  Palette.setColor(QPalette::HighlightedText, Qt::white);
  Palette.setColor(QPalette::Light, QColor(0xf2, 0xf4, 0xf6));
  Palette.setColor(QPalette::Midlight, QColor(0xe6, 0xe9, 0xed));
  Palette.setColor(QPalette::Mid, QColor(0xa9, 0xb1, 0xbb));
  Palette.setColor(QPalette::Dark, QColor(0x7b, 0x86, 0x93));
  Palette.setColor(QPalette::Shadow, QColor(0x3c, 0x45, 0x50));
  const QColor Disabled(0x6f, 0x78, 0x84);
  // These follow the calls without a group, which set the colour for all groups and would
  // overwrite the disabled ones.
  Palette.setColor(QPalette::Disabled, QPalette::WindowText, Disabled);
  Palette.setColor(QPalette::Disabled, QPalette::ButtonText, Disabled);
  Palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x3c, 0x45, 0x50));
  Palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xe9, 0xec, 0xef));
  return Palette;
}

}  // namespace

QString StyleResourceName(const QString& StyleName)
{
  QString Name = StyleName.toUpper();
  Name.remove(u' ');
  return QStringLiteral(":/") + Name;
}

bool SelectStyle(QApplication& Application, const QString& StyleName, const TStyleNotFoundPresenter& NotFound)
{
  QFile Data(StyleResourceName(StyleName));
  if (!Data.open(QIODevice::ReadOnly)) {
    const QString Text = QStringLiteral("Style '%1' not found").arg(StyleName);
    // An empty std::function tests as false, which selects the dialog.
    NotFound ? NotFound(Text) : ShowStyleNotFound(Text);
    return false;
  }
  // create gives null for a style it does not know, and the current one then stays. setStyle takes
  // ownership of Base.
  if (QStyle* Base = QStyleFactory::create(QStringLiteral("Fusion")))
    Application.setStyle(Base);
  Application.setPalette(SlatePalette());
  Application.setStyleSheet(QString::fromUtf8(Data.readAll()));
  return true;
}
