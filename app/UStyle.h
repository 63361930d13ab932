// The program's visual styles, stored in its resources, and their selection.
#pragma once

#include <QString>

#include <functional>

class QApplication;

// The resource that holds a style's data: its name in capitals without
// blanks (":/SLATECLASSICO" for "Slate Classico").
QString StyleResourceName(const QString& StyleName);

// Shows the "not found" dialog; tests replace it.
using TStyleNotFoundPresenter = std::function<void(const QString& Text)>;

// Selects the named style for every window of the program. When the program
// does not carry it, shows "Style '<name>' not found" (error icon, Close
// button) and leaves the ordinary look. Returns whether the style was applied.
bool SelectStyle(QApplication& Application, const QString& StyleName,
                 const TStyleNotFoundPresenter& NotFound = {});
