// Searching, counting, cutting and replacing in texts, in time linear in the text: a text is
// folded once for a search that ignores case, width and kana type, and the occurrences of a
// marker are found once for all the items asked of the same text.
#pragma once

#include "text/text_kana.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace kvs {

// How texts are compared: by character codes, or ignoring case, width and kana type.
enum class Comparison { Exact, IgnoreCaseWidthKana };
// The compare mode of a search: "区別しない" ignores case, width and kana type; anything else
// compares exactly.
Comparison ComparisonOfMode(QStringView mode);

// An occurrence in the original text: start and length (which may differ from the wanted
// text's length when the comparison joins or splits characters).
struct TextMatch {
    qsizetype start = -1;
    qsizetype length = 0;
    bool found() const { return start >= 0; }
};

// One text prepared for searches.
class TextSearch {
public:
    TextSearch(const QString& text, Comparison comparison);

    const QString& Text() const { return text_; }
    Comparison Mode() const { return comparison_; }
    // True when this is a search of the very same text (its shared data, which nobody can
    // change while this object holds it) with the same comparison.
    bool Searches(const QString& text, Comparison comparison) const {
        return comparison == comparison_ && text.constData() == text_.constData() &&
               text.size() == text_.size();
    }

    // The first occurrence that starts at or after `from`. An empty wanted text occurs at
    // every position up to the end.
    TextMatch IndexOf(QStringView wanted, qsizetype from) const;
    // The last occurrence that ends at or before `end`.
    TextMatch LastIndexOf(QStringView wanted, qsizetype end) const;

private:
    TextMatch Original(qsizetype foldedStart, qsizetype foldedLength) const;

    QString text_;
    Comparison comparison_;
    FoldedText folded_; // when not exact
};

// The occurrences of one marker in one text, each next search starting one character after
// the start of the previous one (so overlapping occurrences count), found as far as asked.
class Occurrences {
public:
    Occurrences(const QString& text, const QString& marker, Comparison comparison);
    bool Lists(const QString& text, const QString& marker, Comparison comparison) const {
        return search_.Searches(text, comparison) && marker == marker_;
    }
    const TextSearch& Search() const { return search_; }
    // The n-th occurrence (1-based); not found when there are fewer.
    TextMatch Nth(qint64 n);

private:
    TextSearch search_;
    QString marker_;
    std::vector<TextMatch> found_;
    bool complete_ = false;
};

// The first occurrence of `wanted` in the text at or after `from`; -1 when there is none.
// As QStringView::indexOf, but a short text is found by testing its first and last
// characters at several places at once.
qsizetype FindText(QStringView text, QStringView wanted, qsizetype from = 0);

// Every non-overlapping occurrence of `from` replaced by `to`, left to right, exact
// comparison; an empty `from` leaves the text. Nothing when the result would be longer than
// maxLength.
std::optional<QString> ReplaceAll(const QString& text, QStringView from, QStringView to,
                                  qsizetype maxLength);
// The number of occurrences that do not overlap (exact, each counted from the end of the
// one before); 0 for an empty wanted text.
qsizetype CountApart(QStringView text, QStringView wanted);
// The number of lines: CR LF pairs plus 1.
qsizetype CountLines(QStringView text);
// The text without leading and/or trailing half-width blanks (tabs and other blanks stay).
QStringView TrimSpaces(QStringView text, bool leading, bool trailing);

} // namespace kvs
