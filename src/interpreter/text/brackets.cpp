/*
 * Finds text outside brackets. A BracketState counts each pair's openers and closers over the
 * whole text once. It then keeps running differences that the searches move forward from the
 * start, or backward from the end, as they step between candidate positions. The counted range
 * never goes back over characters it has already passed.
 */
#include "text/brackets.h"

namespace kvs {
namespace detail {

BracketState::BracketState(QStringView text, BracketSet set) : set_(set) {
    // Pairs beyond kMaxPairs are ignored, and closers is read at the same indices as openers.
    pairs_ = int(qMin<qsizetype>(set.openers.size(), kMaxPairs));
    qsizetype opens[kMaxPairs] = {}, closes[kMaxPairs] = {};
    for (QChar c : text) {
        for (int i = 0; i < pairs_; ++i) {
            if (c == set.openers[i])
                ++opens[i];
            else if (c == set.closers[i])
                ++closes[i];
        }
    }
    for (int i = 0; i < pairs_; ++i) {
        // A pair that never opens, or whose counts differ, never makes a position inside: in （aのb
        // the の is not protected.
        balanced_[i] = opens[i] > 0 && opens[i] == closes[i];
        totalDiff_[i] = opens[i] - closes[i];
    }
}

void BracketState::Add(QChar c, int sign) {
    for (int i = 0; i < pairs_; ++i) {
        if (c == set_.openers[i])
            diff_[i] += sign;
        else if (c == set_.closers[i])
            diff_[i] -= sign;
    }
}

bool BracketState::Inside() const {
    for (int i = 0; i < pairs_; ++i)
        if (balanced_[i] && diff_[i] != 0) return true;
    return false;
}

void BracketState::StartFromEnd() {
    for (int i = 0; i < pairs_; ++i)
        diff_[i] = totalDiff_[i];
}

} // namespace detail

bool IsInsideBrackets(QStringView text, qsizetype position, BracketSet brackets) {
    if (position < 0 || position >= text.size()) return false;
    detail::BracketState counter(text, brackets);
    for (qsizetype i = 0; i <= position; ++i)
        counter.Add(text[i]);
    return counter.Inside();
}

qsizetype FindOutsideBrackets(QStringView text, QStringView what, qsizetype start,
                              BracketSet brackets) {
    if (what.isEmpty() || start < 0) return -1;
    qsizetype pos = text.indexOf(what, start);
    if (pos < 0) return -1;
    detail::BracketState counter(text, brackets);
    qsizetype counted = 0; // characters [0, counted) are counted
    while (pos >= 0) {
        for (; counted <= pos; ++counted)
            counter.Add(text[counted]);
        // Example: in a（b）の the difference is back to 0 at の, so 4 is returned; in （aのb） the の is
        // at difference 1, so the search gives -1.
        if (!counter.Inside()) return pos;
        pos = text.indexOf(what, pos + 1);
    }
    return -1;
}

qsizetype FindLastOutsideBrackets(QStringView text, QStringView what, qsizetype start,
                                  BracketSet brackets) {
    if (what.isEmpty()) return -1;
    qsizetype from = start < 0 ? text.size() - 1 : qMin(start, text.size() - 1);
    qsizetype pos = text.lastIndexOf(what, from);
    if (pos < 0) return -1;
    detail::BracketState counter(text, brackets);
    counter.StartFromEnd();
    qsizetype counted = text.size(); // characters [0, counted) are counted
    while (pos >= 0) {
        // Taking the characters after pos out of the whole text's difference leaves the count over
        // [0, pos]. This is the same inclusive range that the forward search uses.
        for (; counted > pos + 1; --counted)
            counter.Add(text[counted - 1], -1);
        if (!counter.Inside()) return pos;
        // lastIndexOf takes a negative start as counting from the end, so searching from pos - 1 =
        // -1 would begin again at the last character.
        if (pos == 0) break;
        pos = text.lastIndexOf(what, pos - 1);
    }
    return -1;
}

qsizetype CountOccurrences(QStringView text, QStringView what) {
    if (what.isEmpty()) return 0;
    qsizetype n = 0;
    // Restarting one past each match counts overlaps: aa occurs twice in aaa.
    for (qsizetype pos = text.indexOf(what); pos >= 0; pos = text.indexOf(what, pos + 1))
        ++n;
    return n;
}

// Text of one character is never stripped, even when it equals both marks.
QString StripEnclosing(const QString& text, QChar open, QChar close) {
    if (text.size() >= 2 && text.front() == open && text.back() == close)
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace kvs
