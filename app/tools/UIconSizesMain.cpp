// zarno-icon-sizes ICON FOLDER: writes every size that the program's icon
// file holds as FOLDER/<N>x<N>/apps/zarnofwupdater.png, the layout of the
// desktop's icon theme. Run at build time for the Linux desktop entry.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fputs("usage: zarno-icon-sizes ICON FOLDER\n", stderr);
    return 2;
  }
  QGuiApplication Application(argc, argv);
  QImageReader Reader(QString::fromLocal8Bit(argv[1]));
  const int Count = Reader.imageCount();
  if (Count <= 0) {
    std::fprintf(stderr, "zarno-icon-sizes: cannot read %s: %s\n", argv[1], qPrintable(Reader.errorString()));
    return 1;
  }
  for (int I = 0; I < Count; ++I) {
    Reader.jumpToImage(I);
    const QImage Image = Reader.read();
    const QString Folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(Image.width());
    if (Image.isNull() || Image.width() != Image.height() || !QDir().mkpath(Folder) ||
        !Image.save(Folder + QStringLiteral("/zarnofwupdater.png"))) {
      std::fprintf(stderr, "zarno-icon-sizes: cannot write size %d of %s\n", I, argv[1]);
      return 1;
    }
  }
  return 0;
}
