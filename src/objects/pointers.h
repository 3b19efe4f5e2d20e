// Mouse pointers as scripts name them: a number, a name of resource table 207, or a cursor
// or icon file (the custom pointer, number 99).
#pragma once

#include <QCursor>
#include <QString>

namespace kvs {

inline constexpr int kCustomPointer = 99;

// The pointer that a text names. A number is taken as it is; a name of the pointer table
// gives its number; any other text longer than three characters is read as a cursor or
// icon file into `custom` and gives kCustomPointer, or -1 when it cannot be read. Anything
// else is the standard pointer, 0.
int PointerFromText(const QString& text, QCursor& custom);
// The cursor shape of a pointer number (the standard arrow for unknown numbers).
Qt::CursorShape CursorShapeOf(int pointer);

} // namespace kvs
