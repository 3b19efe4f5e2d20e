/*
 * Converts katakana and hiragana into each other by shifting code units by a fixed offset, and
 * folds text so that case, character width and kana type no longer matter. Fold walks the text,
 * joins half-width katakana through WideKatakanaAt, folds each resulting unit and passes it to a
 * sink with the original index it came from. FoldForComparison keeps those indices plus an end
 * entry, FoldedKey keeps only the text, and the comparison compares two keys.
 */
#include "text/text_kana.h"

#include "text/text_width.h"

#include <algorithm>

namespace kvs {
namespace {

// The kana blocks: hiragana U+3041..U+3096 and the iteration marks U+309D, U+309E sit 0x60
// below their katakana.
constexpr char16_t kKanaOffset = 0x60;
bool IsConvertibleKatakana(char16_t c) {
    return (c >= u'ァ' && c <= u'ヶ') || c == u'ヽ' || c == u'ヾ';
}
bool IsConvertibleHiragana(char16_t c) {
    return (c >= u'ぁ' && c <= u'ゖ') || c == u'ゝ' || c == u'ゞ';
}

template <typename Convertible>
QString ShiftKana(QStringView text, Convertible convertible, int shift) {
    // Each input unit gives exactly one output unit, so the result has the input's length, and the
    // loop writes every slot.
    QString out(text.size(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        *o++ = convertible(c) ? char16_t(c + shift) : c;
    }
    return out;
}

// One unit folded for width, case and kana type (half-width katakana are done by the caller).
char16_t FoldUnit(char16_t c) {
    // Width is folded before case, so full-width Latin letters reach the ASCII lowering: U+FF21
    // becomes U+0041 "A" here, then "a" on the next line.
    if (c >= 0xFF01 && c <= 0xFF5E)
        c = char16_t(c - 0xFF01 + 0x21);
    else if (c == u'　')
        c = u' ';
    else if (c == u'￥')
        c = u'\\';
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (IsConvertibleKatakana(c)) return char16_t(c - kKanaOffset);
    // Surrogate halves are kept unchanged, so characters outside the BMP are never case-folded.
    if (QChar::isSurrogate(c)) return c;
    return char16_t(QChar::toCaseFolded(c));
}

template <typename Sink> void Fold(QStringView text, Sink sink) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype taken = 0;
        if (const char16_t wide = WideKatakanaAt(text, i, &taken)) {
            sink(FoldUnit(wide), i);
            // Skips the extra units WideKatakanaAt consumed: for a letter with a following voiced
            // mark, taken is 2, and all of them fold to one unit reported at the letter's index.
            i += taken - 1;
        } else
            sink(FoldUnit(text[i].unicode()), i);
    }
}

} // namespace

QString ToHiragana(QStringView text) {
    return ShiftKana(text, IsConvertibleKatakana, -int(kKanaOffset));
}

QString ToKatakana(QStringView text) {
    return ShiftKana(text, IsConvertibleHiragana, kKanaOffset);
}

qsizetype FoldedText::FoldedAt(qsizetype original) const {
    // The end entry is excluded, so a position past every folded unit gives text.size(). Origin
    // {0,2,3} (from "ｶﾞa") maps 1, inside the joined pair, to 1.
    return std::lower_bound(origin.begin(), origin.end() - 1, original) - origin.begin();
}

qsizetype FoldedText::FoldedUpTo(qsizetype original) const {
    // With origin {0,2,3}, position 1 gives 0 and position 3 gives 2, which is text.size().
    return std::upper_bound(origin.begin(), origin.end(), original) - origin.begin() - 1;
}

FoldedText FoldForComparison(QStringView text) {
    FoldedText folded;
    folded.text.reserve(text.size());
    // Adds one slot for the closing entry, the original length.
    folded.origin.reserve(size_t(text.size()) + 1);
    Fold(text, [&](char16_t c, qsizetype from) {
        folded.text.append(QChar(c));
        folded.origin.push_back(from);
    });
    folded.origin.push_back(text.size());
    return folded;
}

QString FoldedKey(QStringView text) {
    QString out;
    out.reserve(text.size());
    Fold(text, [&](char16_t c, qsizetype) { out.append(QChar(c)); });
    return out;
}

int CompareIgnoringCaseWidthKana(QStringView a, QStringView b) {
    // Case has already been folded away, so a plain unit-by-unit comparison of the keys is enough.
    return QStringView(FoldedKey(a)).compare(FoldedKey(b), Qt::CaseSensitive);
}

} // namespace kvs
