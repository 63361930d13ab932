// The program: start-up, the one window, the message loop, the end.
#include "app/UErrorBox.h"
#include "app/UFonts.h"
#include "app/UMain.h"
#include "app/UStartup.h"
#include "app/UStyle.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
  // Comes before QApplication, whose constructor aborts the process when no platform plugin can
  // start.
  const std::string NoDisplay = MissingDisplayReason();
  if (!NoDisplay.empty()) {
    std::fprintf(stderr, "ZarnoFWUpdater: %s\n", NoDisplay.c_str());
    return 1;
  }

  QApplication Application(argc, argv);
  // Set before SelectStyle, whose error dialog takes its title from the application name.
  Application.setApplicationName(ApplicationTitle());
  Application.setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
  RegisterTahoma();
  SelectStyle(Application, QStringLiteral("Slate Classico"));

  // Declared after Application so that the window is destroyed first, as widgets require.
  TFormMain FormMain;
  FormMain.show();
  return Application.exec();
}
