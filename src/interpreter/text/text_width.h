// Character width: half-width and full-width forms of ASCII, blanks and katakana.
#pragma once

#include <QString>

namespace kvs {

// Half-width to full-width: ASCII letters, digits and symbols, the blank, and half-width
// katakana (a following voiced or semi-voiced mark joins its letter). "\" becomes "￥".
QString ToFullWidth(const QString& text);
// Full-width to half-width: the reverse; "￥" becomes "\". Hiragana and kanji stay.
QString ToHalfWidth(const QString& text);

} // namespace kvs
