// Character width: half-width and full-width forms of ASCII, blanks and katakana.
#pragma once

#include <QString>
#include <QStringView>

namespace kvs {

// Half-width to full-width: ASCII letters, digits and symbols, the blank, and half-width
// katakana (a following voiced or semi-voiced mark joins its letter). "\" becomes "￥".
QString ToFullWidth(const QString& text);
// Full-width to half-width: the reverse; "￥" becomes "\". Hiragana and kanji stay.
QString ToHalfWidth(const QString& text);

// The full-width form of a half-width katakana at text[i], a voiced or semi-voiced mark after
// it joined when that letter takes it; `taken` is how many units it used (1 or 2). Returns 0
// (and taken 0) when text[i] is no half-width katakana.
char16_t WideKatakanaAt(QStringView text, qsizetype i, qsizetype* taken);

} // namespace kvs
