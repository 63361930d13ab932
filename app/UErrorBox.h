// The default error box: the one place where an error that an event handler
// leaves uncaught is reported. Handlers are connected through Handler(), so
// no handler repeats the catching.
#pragma once

#include <QString>

class QWidget;

#include <functional>
#include <stdexcept>

// The toolkit's silent abort: leaves a handler without any report.
class EAbort : public std::runtime_error {
public:
  EAbort() : std::runtime_error("Operation aborted") {}
};

// The box's text: the message, with a "." appended when it is not empty and
// its last character's code is above that of "." (0x2E).
QString ErrorBoxText(const QString& Message);

// The application title from the program file's path: the file name without
// its folder and without everything from its first "." on, every character
// after the first in lower case ("ZarnoFWUpdater.exe" -> "Zarnofwupdater").
QString ApplicationTitleFromPath(const QString& ProgramPath);

// The title of this running program.
QString ApplicationTitle();

// Shows Message in the modal error box (error icon, one OK button, the
// application title as caption) over the owner window.
void ShowErrorBox(const QString& Message);

// The window the error box belongs to: the main window, so that the box opens
// over it even while another program has the focus. Until one is set (or
// after it is gone) the box takes the active window, if any.
void SetErrorBoxOwner(QWidget* Owner);

// Tests replace the modal box by a recorder; an empty function restores it.
using TErrorBoxPresenter = std::function<void(const QString& Title, const QString& Text)>;
void SetErrorBoxPresenter(TErrorBoxPresenter Presenter);

// Runs Body; an error it leaves goes to the error box (EAbort to nowhere), and
// the program goes on.
void RunHandler(const std::function<void()>& Body);

// Wraps Body for connecting to a signal: the slot runs Body through RunHandler.
template <class F>
auto Handler(F Body)
{
  return [Body = std::move(Body)]() { RunHandler(Body); };
}
