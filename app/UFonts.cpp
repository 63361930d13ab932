#include "app/UFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace {

// Only the regular face. The free clone's bold file carries regular-weight
// outlines with the bold face's wider advances, so bold text in it reads as a
// letter-spaced regular face beside the other controls; the bold of the
// regular face, emboldened by the font engine, keeps one face throughout.
const char* const TahomaFiles[] = {
  "/usr/share/wine/fonts/tahoma.ttf",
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
  // Glyph advances as the face designs them, hinted only vertically: the
  // fully hinted advances that Windows' own rasteriser rounds glyph by glyph
  // add up to more than the fixed-width status line holds for the window's
  // longest text ("Successfully got the Zarno versions.").
  Font.setHintingPreference(QFont::PreferVerticalHinting);
  Font.setBold(Bold);
  return Font;
}
