#include "app/UFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace {

const char* const TahomaFiles[] = {
  "/usr/share/wine/fonts/tahoma.ttf",
  "/usr/share/wine/fonts/tahomabd.ttf",
};

}  // namespace

QStringList RegisterTahoma()
{
  QStringList Registered;
  for (const char* Path : TahomaFiles) {
    const QString File = QString::fromLatin1(Path);
    if (QFile::exists(File) && QFontDatabase::addApplicationFont(File) >= 0)
      Registered << File;
  }
  return Registered;
}

QFont WindowFont(int PixelSize, bool Bold)
{
  QFont Font;
  if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
    Font.setFamily(QStringLiteral("Tahoma"));
  else
    Font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  Font.setPixelSize(PixelSize);
  Font.setBold(Bold);
  return Font;
}
