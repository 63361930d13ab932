/*
 * Checks the text and title of the error box, what RunHandler does with exceptions, and which
 * window owns the box. The RunHandler tests put a TErrorBoxRecorder in place of the modal box, so
 * they run without a click. The ownership test needs the real QMessageBox and closes it from a
 * timer.
 */
#include "app/UErrorBox.h"
#include "tests/app/UErrorBoxRecorder.h"

#include "tests/support/UQtPrinters.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct TTextCase {
  const char* Message;
  const char* Shown;
};

TEST(ErrorBoxText, AppendsAFullStopOnlyAfterCharactersAboveTheFullStop)
{
  const TTextCase Cases[] = {
    {"Host not found", "Host not found."},       // letter
    {"Socket Error # 10061", "Socket Error # 10061."},  // digit
    {"Host not found.", "Host not found."},       // full stop
    {"Stop!", "Stop!"},                           // 0x21
    {"(see above)", "(see above)"},               // 0x29
    {"trailing blank ", "trailing blank "},       // 0x20
    {"a-b", "a-b."},                              // letter after a hyphen
    {"comma,", "comma,"},                         // 0x2C
    {"slash/", "slash/."},                        // 0x2F is above 0x2E
    {"", ""},
  };
  for (const TTextCase& Case : Cases)
    EXPECT_EQ(ErrorBoxText(QString::fromLatin1(Case.Message)), QString::fromLatin1(Case.Shown)) << Case.Message;
}

// The last character, ü, is U+00FC, above the full stop's 0x2E, so a stop is added.
TEST(ErrorBoxText, JudgesTheLastCharacterOfANonAsciiMessage)
{
  EXPECT_EQ(ErrorBoxText(QStringLiteral("Zeitüberschreitung: ü")), QStringLiteral("Zeitüberschreitung: ü."));
}

// The cut comes at the first dot of the file name, so ".hidden" leaves nothing; the first
// character keeps its case, as "zarnoFWUpdater.v2.exe" shows.
TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDotWithTheRestInLowerCase)
{
  const TTextCase Cases[] = {
    {"C:/Program Files/Zarno/ZarnoFWUpdater.exe", "Zarnofwupdater"},
    {"/usr/local/bin/ZarnoFWUpdater", "Zarnofwupdater"},
    {"/opt/zarno/zarnoFWUpdater.v2.exe", "zarnofwupdater"},
    {"/tmp/A.B.C", "A"},
    {"/tmp/.hidden", ""},
  };
  for (const TTextCase& Case : Cases)
    EXPECT_EQ(ApplicationTitleFromPath(QString::fromLatin1(Case.Message)), QString::fromLatin1(Case.Shown))
      << Case.Message;
}

TEST(RunHandler, ShowsAnUncaughtErrorAndLetsTheProgramGoOn)
{
  TErrorBoxRecorder Box;
  bool After = false;
  RunHandler([&] {
    throw std::runtime_error("Host not found");
    After = true;  // the rest of the handler does not run
  });
  RunHandler([] {});
  EXPECT_FALSE(After);
  // ASSERT rather than EXPECT, because front() below needs an element.
  ASSERT_EQ(Box.Texts, QStringList{QStringLiteral("Host not found.")});
  EXPECT_EQ(Box.Titles.front(), ApplicationTitle());
}

TEST(RunHandler, DropsASilentAbortWithoutABox)
{
  TErrorBoxRecorder Box;
  RunHandler([] { throw EAbort(); });
  EXPECT_TRUE(Box.Texts.isEmpty());
}

// The box belongs to the main window even when no window of the program is
// active (the user is in another program): it opens over it, not behind.
TEST(ErrorBox, IsOwnedByTheMainWindowWhenNoWindowIsActive)
{
  // Never shown, so it cannot become the active window.
  QWidget MainWindow;
  SetErrorBoxOwner(&MainWindow);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  QWidget* Parent = nullptr;
  // Queued before the box opens and run by the box's own event loop, since the modal box waits
  // there until it is accepted.
  QTimer::singleShot(0, [&] {
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (auto* Box = qobject_cast<QMessageBox*>(Window); Box && Box->isVisible()) {
        Parent = Box->parentWidget();
        Box->accept();
      }
  });
  ShowErrorBox(QStringLiteral("Host not found"));
  EXPECT_EQ(Parent, &MainWindow);
  // MainWindow is destroyed at the end of the test, so the owner must not keep pointing at it.
  SetErrorBoxOwner(nullptr);
}

TEST(RunHandler, ReportsMemoryExhaustion)
{
  TErrorBoxRecorder Box;
  // The text of std::bad_alloc's what() differs between libraries, so the test expects a fixed
  // wording.
  RunHandler([] { throw std::bad_alloc(); });
  EXPECT_EQ(Box.Texts, QStringList{QStringLiteral("Out of memory.")});
}

}  // namespace
