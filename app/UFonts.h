// The window's fonts: Tahoma at a character height of 11 pixels (15 for the
// title), or the system's sans-serif font where Tahoma cannot be had.
#pragma once

#include <QFont>
#include <QStringList>

// Registers the Tahoma files that the system carries (for example the metric
// clones in /usr/share/wine/fonts). Returns the files registered.
QStringList RegisterTahoma();

// Tahoma, or the system's sans-serif family, at PixelSize, bold or regular.
QFont WindowFont(int PixelSize, bool Bold = false);
