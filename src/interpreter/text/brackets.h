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

// The first position, scanning forward, that matches and is outside the brackets (in the
// sense of IsInsideBrackets), in one pass over the text. -1 if none.
template <typename Matches>
qsizetype FindFirstOutsideBrackets(QStringView text, BracketSet brackets, Matches matches);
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

namespace detail {
// Running opener/closer differences of the pairs that are balanced over the whole text,
// counted forwards (Add) or, after StartFromEnd, backwards (Add with sign -1).
class BracketState {
public:
    static constexpr int kMaxPairs = 8;
    BracketState(QStringView text, BracketSet set);
    void Add(QChar c, int sign = 1);
    bool Inside() const;
    // Switches to counting from the end: the differences become the whole text's.
    void StartFromEnd();

private:
    BracketSet set_;
    int pairs_ = 0;
    bool balanced_[kMaxPairs] = {};
    qsizetype diff_[kMaxPairs] = {};
    qsizetype totalDiff_[kMaxPairs] = {};
};
} // namespace detail

template <typename Matches>
qsizetype FindFirstOutsideBrackets(QStringView text, BracketSet brackets, Matches matches) {
    detail::BracketState state(text, brackets);
    for (qsizetype i = 0; i < text.size(); ++i) {
        state.Add(text[i]);
        if (matches(i) && !state.Inside()) return i;
    }
    return -1;
}

} // namespace kvs
