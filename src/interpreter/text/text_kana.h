// Kana type and the comparison that ignores letter case, character width and kana type.
// Shared by the text functions (search and cut with "区別しない") and by sorting.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace kvs {

// Full-width katakana made hiragana (ァ..ヶ, ヽ ヾ); everything else, half-width katakana
// included, stays.
QString ToHiragana(QStringView text);
// Hiragana made full-width katakana (ぁ..ゖ, ゝ ゞ); everything else stays.
QString ToKatakana(QStringView text);

// A text folded for the comparison that ignores case, width and kana type: full-width ASCII,
// the ideographic space and "￥" become their half-width forms ("￥" is "\"), half-width
// katakana become full-width (a following voiced or semi-voiced mark joins its letter),
// katakana becomes hiragana and letters are case-folded. Two texts compare equal under
// that comparison exactly when their folded texts are equal.
struct FoldedText {
    QString text;
    // origin[i] is where folded unit i came from in the original; one more entry holds the
    // original length, so the folded range [i, j) is the original [origin[i], origin[j]).
    std::vector<qsizetype> origin;

    // The first folded position at or after an original position (text.size() past the end).
    qsizetype FoldedAt(qsizetype original) const;
    // The last folded position at or before an original position.
    qsizetype FoldedUpTo(qsizetype original) const;
};
FoldedText FoldForComparison(QStringView text);
// The folded text alone (for keys and equality).
QString FoldedKey(QStringView text);
// Compares as the folded texts compare, by UTF-16 units: negative, 0 or positive.
int CompareIgnoringCaseWidthKana(QStringView a, QStringView b);

} // namespace kvs
