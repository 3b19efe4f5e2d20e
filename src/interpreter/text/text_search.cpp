/*
 * Searches text either exactly or with case, width and kana type ignored. FindText sends wanted
 * texts of two to five units to a scan that checks the first and last units, and leaves every
 * other case to Qt. TextSearch keeps the text and, when matching ignores those differences, its
 * folded copy. It searches the copy and maps each match back through origin, so the original
 * length of a match can differ from the wanted text's length. Occurrences searches lazily and
 * caches matches in order. ReplaceAll, CountApart, CountLines and TrimSpaces work on exact text.
 */
#include "text/text_search.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvs {

namespace {

// Where a text of two or more characters starts at or after `from`, found by testing its
// first and its last character at eight places at once and the characters between only
// where both match (a scan that rarely stops at a place that is no match).
qsizetype FindByFirstAndLast(QStringView text, QStringView wanted, qsizetype from) {
    const qsizetype m = wanted.size();
    const qsizetype n = text.size();
    const char16_t* const s = text.utf16();
    const char16_t* const w = wanted.utf16();
    const char16_t first = w[0];
    const char16_t last = w[m - 1];
    // The characters between (a few: no call to a library comparison).
    const auto restMatches = [&](qsizetype at) {
        // Checks only the units from 1 to m-2; for m = 2 there are none, so the result is true.
        for (qsizetype i = 1; i + 1 < m; ++i)
            if (s[at + i] != w[i]) return false;
        return true;
    };
    qsizetype at = from;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(static_cast<short>(first));
    const __m128i lasts = _mm_set1_epi16(static_cast<short>(last));
    // The second load reads units at+m-1 through at+m+6, so that last index must stay below n.
    // With n = 20 and m = 3, the last block starts at 10 and reads up to unit 19.
    for (; at + (m - 1) + 8 <= n; at += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + m - 1));
        // Two bits for each place where both characters match.
        auto both = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi16(starts, firsts), _mm_cmpeq_epi16(ends, lasts))));
        // Lanes are taken lowest first, so the first full match found is the leftmost one.
        // Clearing both bits of a lane moves on to the next lane.
        while (both != 0) {
            const int bit = std::countr_zero(both);
            if (restMatches(at + bit / 2)) return at + bit / 2;
            both &= ~(3u << bit);
        }
    }
#endif
    // Goes on from where the vector loop stopped and tries each remaining start. Without SSE2 it
    // does the whole search.
    for (; at + m <= n; ++at)
        if (s[at] == first && s[at + m - 1] == last && restMatches(at)) return at;
    return -1;
}

// The last occurrence in a text that starts at or before `last`.
qsizetype LastStartingBy(QStringView text, QStringView wanted, qsizetype last) {
    // Finds starts at or before last. A negative limit, for example when the wanted text is longer
    // than the range, means there is no match.
    return last < 0 ? -1 : text.lastIndexOf(wanted, last);
}

} // namespace

qsizetype FindText(QStringView text, QStringView wanted, qsizetype from) {
    // Longer texts Qt finds by skipping ahead (Boyer-Moore) already, one character by its
    // vectorised character search.
    constexpr qsizetype kShort = 5;
    const qsizetype m = wanted.size();
    // Empty or single-unit wanted texts and out-of-range starts go to indexOf, which handles them
    // itself.
    if (m < 2 || m > kShort || from < 0 || from > text.size()) return text.indexOf(wanted, from);
    return FindByFirstAndLast(text, wanted, from);
}

Comparison ComparisonOfMode(QStringView mode) {
    return mode == u"区別しない" ? Comparison::IgnoreCaseWidthKana : Comparison::Exact;
}

TextSearch::TextSearch(const QString& text, Comparison comparison)
    : text_(text), comparison_(comparison) {
    // The folded copy is built only when matching ignores case, width and kana; exact searches
    // never read it.
    if (comparison_ != Comparison::Exact) folded_ = FoldForComparison(text_);
}

TextMatch TextSearch::Original(qsizetype foldedStart, qsizetype foldedLength) const {
    if (foldedStart < 0) return {};
    // foldedStart + foldedLength is at most text.size(), and origin has one more entry than that,
    // so the end lookup stays inside the vector.
    const qsizetype start = folded_.origin[size_t(foldedStart)];
    return {start, folded_.origin[size_t(foldedStart + foldedLength)] - start};
}

TextMatch TextSearch::IndexOf(QStringView wanted, qsizetype from) const {
    if (from < 0 || from > text_.size()) return {};
    if (comparison_ == Comparison::Exact) {
        const qsizetype at = FindText(text_, wanted, from);
        return at < 0 ? TextMatch{} : TextMatch{at, wanted.size()};
    }
    const QString key = FoldedKey(wanted);
    // A start inside a joined half-width pair moves forward to the next folded unit.
    return Original(FindText(folded_.text, key, folded_.FoldedAt(from)), key.size());
}

TextMatch TextSearch::LastIndexOf(QStringView wanted, qsizetype end) const {
    if (end < 0 || end > text_.size()) return {};
    if (comparison_ == Comparison::Exact) {
        // A match must end by `end`, so it can start no later than end - wanted.size(); with end
        // 10 and a wanted text of 3 units, that is 7.
        const qsizetype at = LastStartingBy(text_, wanted, end - wanted.size());
        return at < 0 ? TextMatch{} : TextMatch{at, wanted.size()};
    }
    const QString key = FoldedKey(wanted);
    return Original(LastStartingBy(folded_.text, key, folded_.FoldedUpTo(end) - key.size()),
                    key.size());
}

Occurrences::Occurrences(const QString& text, const QString& marker, Comparison comparison)
    : search_(text, comparison), marker_(marker) {}

TextMatch Occurrences::Nth(qint64 n) {
    if (n < 1) return {};
    while (!complete_ && qint64(found_.size()) < n) {
        // Each search starts one unit past the previous start, so overlapping matches count: "aa"
        // in "aaa" is found at 0 and 1.
        const qsizetype from = found_.empty() ? 0 : found_.back().start + 1;
        const TextMatch match = search_.IndexOf(marker_, from);
        // An empty marker occurs at every character, not past the end.
        if (!match.found() || match.start >= search_.Text().size())
            complete_ = true;
        else
            found_.push_back(match);
    }
    // Occurrence n is stored at index n-1, and later calls reuse the cache without searching
    // again.
    return qint64(found_.size()) >= n ? found_[size_t(n - 1)] : TextMatch{};
}

std::optional<QString> ReplaceAll(const QString& text, QStringView from, QStringView to,
                                  qsizetype maxLength) {
    // An empty from would match everywhere, so the text is returned unchanged.
    if (from.isEmpty()) return text;
    const QStringView whole(text);
    qsizetype at = FindText(whole, from);
    if (at < 0) return text;
    QString out;
    out.reserve(qMin(text.size(), maxLength));
    qsizetype done = 0;
    for (; at >= 0; at = FindText(whole, from, done)) {
        // The length is checked before each append, so the result never grows past maxLength.
        // Nothing is returned as soon as it would.
        if (out.size() + (at - done) + to.size() > maxLength) return std::nullopt;
        out.append(whole.sliced(done, at - done)).append(to);
        done = at + from.size();
    }
    if (out.size() + (text.size() - done) > maxLength) return std::nullopt;
    out.append(whole.sliced(done));
    return out;
}

qsizetype CountApart(QStringView text, QStringView wanted) {
    if (wanted.isEmpty()) return 0;
    qsizetype count = 0;
    // The next search starts after the previous match ends, so matches do not overlap: "aa" occurs
    // once in "aaa".
    for (qsizetype at = FindText(text, wanted); at >= 0;
         at = FindText(text, wanted, at + wanted.size()))
        ++count;
    return count;
}

qsizetype CountLines(QStringView text) {
    // A lone "\n" or "\r" does not count as a line break, and an empty text counts as one line.
    return CountApart(text, u"\r\n") + 1;
}

// Only U+0020 is trimmed; tabs and ideographic spaces are kept.
QStringView TrimSpaces(QStringView text, bool leading, bool trailing) {
    qsizetype start = 0, end = text.size();
    if (leading)
        while (start < end && text[start] == u' ')
            ++start;
    if (trailing)
        while (end > start && text[end - 1] == u' ')
            --end;
    return text.sliced(start, end - start);
}

} // namespace kvs
