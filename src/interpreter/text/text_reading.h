// The reading of Japanese text (how its kanji are read), from the MeCab morphological
// analyser with a UTF-8 IPA dictionary. Used by "ふりがな" and for ordering by reading.
//
// The dictionary is the first of the usual install folders that holds a UTF-8 dictionary;
// the environment variable QUILLMOR_MECAB_DICDIR names the one folder to use instead.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace kvs {

// The reading of the text in hiragana: each word read as the dictionary reads it (its
// katakana reading made hiragana), words the dictionary does not know as written (their
// katakana made hiragana too), blanks and line breaks kept. Nothing when no dictionary can
// be opened.
std::optional<QString> ReadingOf(QStringView text);
// Whether a dictionary can be opened (readings can be given).
bool ReadingsAvailable();

} // namespace kvs
