/*
 * Turns exceptions that escape event handlers into a modal message. RunHandler catches them and
 * passes their text to ShowErrorBox, which hands it with the title to the presenter, or to a
 * message box when none is set. Presenter and owner are shared by the whole process.
 */
#include "app/UErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <new>

namespace {

TErrorBoxPresenter& Presenter()
{
  static TErrorBoxPresenter Instance;
  return Instance;
}

QPointer<QWidget>& Owner()
{
  static QPointer<QWidget> Instance;
  return Instance;
}

void ShowModalBox(const QString& Title, const QString& Text)
{
  // The QPointer turns null once the owner window is destroyed, so the active window takes over.
  QWidget* Parent = Owner() ? Owner().data() : QApplication::activeWindow();
  QMessageBox Box(QMessageBox::Critical, Title, Text, QMessageBox::Ok, Parent);
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

}  // namespace

QString ErrorBoxText(const QString& Message)
{
  // "Failed?" becomes "Failed?." (0x3F), while "Failed!" (0x21) stays unchanged.
  if (!Message.isEmpty() && Message.back().unicode() > u'.')
    return Message + u'.';
  return Message;
}

QString ApplicationTitleFromPath(const QString& ProgramPath)
{
  QString Name = QFileInfo(ProgramPath).fileName();
  const qsizetype Dot = Name.indexOf(u'.');
  // A name that starts with "." leaves an empty title.
  if (Dot >= 0)
    Name.truncate(Dot);
  return Name.left(1) + Name.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitleFromPath(QCoreApplication::applicationFilePath()); }

void ShowErrorBox(const QString& Message)
{
  const QString Text = ErrorBoxText(Message);
  if (Presenter())
    Presenter()(ApplicationTitle(), Text);
  else
    ShowModalBox(ApplicationTitle(), Text);
}

void SetErrorBoxOwner(QWidget* NewOwner) { Owner() = NewOwner; }

void SetErrorBoxPresenter(TErrorBoxPresenter NewPresenter) { Presenter() = std::move(NewPresenter); }

void RunHandler(const std::function<void()>& Body)
{
  // EAbort and bad_alloc derive from std::exception, so their catches must precede the general
  // one.
  try {
    Body();
  } catch (const EAbort&) {
  } catch (const std::bad_alloc&) {
    ShowErrorBox(QStringLiteral("Out of memory"));
  } catch (const std::exception& Error) {
    ShowErrorBox(QString::fromLocal8Bit(Error.what()));
  }
}
