// Lets gtest print Qt values in its failure messages.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

// gtest finds PrintTo by argument-dependent lookup, so these overloads stand in the global
// namespace beside Qt's types.
inline void PrintTo(const QString& Value, std::ostream* Out) { *Out << '"' << Value.toStdString() << '"'; }

// The items a and b print as {a, b}, an empty list as {}.
inline void PrintTo(const QStringList& Value, std::ostream* Out)
{
  *Out << '{' << Value.join(QStringLiteral(", ")).toStdString() << '}';
}

inline void PrintTo(const QSize& Value, std::ostream* Out) { *Out << Value.width() << 'x' << Value.height(); }

inline void PrintTo(const QPoint& Value, std::ostream* Out) { *Out << '(' << Value.x() << ',' << Value.y() << ')'; }
