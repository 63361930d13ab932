/*
 * Checks style selection on the one application object that the tests of a process share: a known
 * name sets its style sheet silently, while an unknown one yields a message, collected in Shown
 * through the callback, and leaves the sheet alone.
 */
#include "app/UMain.h"
#include "app/UStyle.h"

#include <ZarnoVersion.h>

#include <QApplication>

#include "tests/support/UQtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Style, SlateClassicoIsCarriedByTheProgramAndApplied)
{
  auto* Application = qobject_cast<QApplication*>(QCoreApplication::instance());
  QStringList Shown;
  EXPECT_TRUE(SelectStyle(*Application, QStringLiteral("Slate Classico"), [&](const QString& T) { Shown << T; }));
  EXPECT_TRUE(Shown.isEmpty());
  EXPECT_FALSE(Application->styleSheet().isEmpty());
  // The sheet outlives this test on the shared application, so without this reset later windows
  // would be drawn with it.
  Application->setStyleSheet(QString());
}

TEST(Style, AMissingStyleIsReportedAndStartUpGoesOnWithTheOrdinaryLook)
{
  auto* Application = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Compared with afterwards instead of an empty sheet, so the check holds whatever ran earlier.
  const QString SheetBefore = Application->styleSheet();
  QStringList Shown;
  EXPECT_FALSE(SelectStyle(*Application, QStringLiteral("Slate Moderno"), [&](const QString& T) { Shown << T; }));
  EXPECT_EQ(Shown, QStringList{QStringLiteral("Style 'Slate Moderno' not found")});
  EXPECT_EQ(Application->styleSheet(), SheetBefore);

  TFormMainSeams Seams;
  Seams.LocalAddressLookup = [] { return std::string(); };
  TFormMain Form(Seams);
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Zarno FW Updater v") + QLatin1String(ZarnoVersion::Version));
}

TEST(Style, ResourceNameIsTheStyleNameInCapitalsWithoutBlanks)
{
  // The ":/" in front is Qt's prefix for resources built into the program.
  EXPECT_EQ(StyleResourceName(QStringLiteral("Slate Classico")), QStringLiteral(":/SLATECLASSICO"));
}

}  // namespace
