// Bracket utilities used throughout the interpreter. Positions are 0-based; -1 is "none".
// A bracket pair protects only when the whole text holds as many of its openers as of its
// closers; a position is inside when the openers and closers counted up to and including
// it differ.
#pragma once

#include <QString>
#include <QStringView>

namespace kvs {

// The bracket pairs of a search: openers[i] closes with closers[i].
struct BracketSet {
    QStringView openers;
    QStringView closers;
};

// （）「」［］: the set of most searches.
inline constexpr BracketSet kStandardBrackets{u"（「［", u"）」］"};
// （）()「」［］: the set of assignment marks.
inline constexpr BracketSet kAssignmentBrackets{u"（(「［", u"）)」］"};

bool IsInsideBrackets(QStringView text, qsizetype position, BracketSet brackets);
// The first occurrence of what at or after start that is outside the brackets.
qsizetype FindOutsideBrackets(QStringView text, QStringView what, qsizetype start = 0,
                              BracketSet brackets = kStandardBrackets);
// The last occurrence of what that starts at or before start (-1: from the end) and is
// outside the brackets.
qsizetype FindLastOutsideBrackets(QStringView text, QStringView what, qsizetype start = -1,
                                  BracketSet brackets = kStandardBrackets);
// Occurrences of what, overlapping ones included.
qsizetype CountOccurrences(QStringView text, QStringView what);
// The text without its first and last character when it starts with open and ends with
// close; otherwise unchanged.
QString StripEnclosing(const QString& text, QChar open, QChar close);

} // namespace kvs
