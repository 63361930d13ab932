// zarno-screenshot FILE: the window as the program shows it at start, in its
// style and fonts, saved as an image for the README. The PC's address is a
// documentation address (192.0.2.2), so that no real one is published. On
// the offscreen platform the picture is the window's inside; on a real
// display it is taken from the screen, with the frame the system draws.
#include "app/UFonts.h"
#include "app/UMain.h"
#include "app/UStyle.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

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
  int Status = 1;
  // A real display paints the window and its frame in its own time.
  QTimer::singleShot(QGuiApplication::platformName() == QLatin1String("offscreen") ? 0 : 2000, [&] {
    QPixmap Picture;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
      Picture = FormMain.grab();
    } else {
      const QRect Frame = FormMain.frameGeometry();
      Picture = FormMain.screen()->grabWindow(0, Frame.x(), Frame.y(), Frame.width(), Frame.height());
    }
    Status = Picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    QApplication::quit();
  });
  QApplication::exec();
  return Status;
}
