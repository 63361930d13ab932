// zarno-screenshot FILE: the window as the program shows it at start, in its
// style and fonts, saved as an image for the README. The PC's address is a
// documentation address (192.0.2.2), so that no real one is published.
#include "app/UFonts.h"
#include "app/UMain.h"
#include "app/UStyle.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fputs("usage: zarno-screenshot FILE.png\n", stderr);
    return 2;
  }
  QApplication Application(argc, argv);
  RegisterTahoma();
  SelectStyle(Application, QStringLiteral("Slate Classico"));
  TFormMainSeams Seams;
  Seams.LocalAddressLookup = [] { return std::string("192.0.2.2"); };
  TFormMain FormMain(Seams);
  FormMain.show();
  QApplication::processEvents();
  return FormMain.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
