/*
 * Turns a list of key texts into the order that sorts them, given as positions into the keys.
 * SortOrderFromText picks the order, and SortedPositions sends it to a shuffle, a reversal, a
 * value sort or a collation sort. Value sorts read each key once, through a number parser or
 * DateValue, and keep the keys they cannot read apart. The reading order first maps every key
 * through the caller's reading function and then sorts those readings as text through the
 * QStringList overload. Random draws come only from the SortSupport passed in.
 */
#include "text/list_sorting.h"

#include "text/numerics.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <numeric>
#include <optional>

namespace kvs {
namespace {

// Positions 0 to n-1 in order, the starting arrangement that each order rearranges; an n of 0
// gives an empty vector.
std::vector<qsizetype> Identity(qsizetype n) {
    std::vector<qsizetype> positions(size_t(n), 0);
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    return positions;
}

// Keys compared through a collation key each, made once.
std::vector<qsizetype> ByCollation(const std::vector<QStringView>& keys) {
    // Japanese locale with case ignored; stable_sort keeps the input order among keys whose sort
    // keys compare equal.
    QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(size_t(keys.size()));
    for (QStringView key : keys)
        sortKeys.push_back(collator.sortKey(key.toString()));
    std::vector<qsizetype> positions = Identity(qsizetype(keys.size()));
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0;
    });
    return positions;
}

// Keys read as values, ascending or descending; unreadable ones last.
template <typename Read>
std::vector<qsizetype> ByValue(const std::vector<QStringView>& keys, bool descending, Read read) {
    // Each value is sorted beside its position, so that comparing reads no other memory.
    struct Keyed {
        double value;
        qsizetype position;
    };
    std::vector<Keyed> readable;
    readable.reserve(size_t(keys.size()));
    std::vector<qsizetype> unreadable;
    // Each key is read exactly once, and its position goes into one of two lists in input order.
    // Example ascending over "3", "x", "1": readable {3,0},{1,2} sorts to 2,0, then the unreadable
    // 1 follows, giving 2,0,1.
    for (qsizetype i = 0; i < qsizetype(keys.size()); ++i) {
        if (const auto value = read(keys[size_t(i)]))
            readable.push_back({*value, i});
        else
            unreadable.push_back(i);
    }
    // The descending branch flips the comparison instead of reversing the result, so equal values
    // still keep their input order.
    if (descending)
        std::stable_sort(readable.begin(), readable.end(),
                         [](const Keyed& a, const Keyed& b) { return a.value > b.value; });
    else
        std::stable_sort(readable.begin(), readable.end(),
                         [](const Keyed& a, const Keyed& b) { return a.value < b.value; });
    std::vector<qsizetype> positions;
    positions.reserve(size_t(keys.size()));
    for (const Keyed& k : readable)
        positions.push_back(k.position);
    // Unreadable keys are appended after the readable ones whatever the direction.
    positions.insert(positions.end(), unreadable.begin(), unreadable.end());
    return positions;
}

// A date, a date and time, or a time, as seconds; nullopt when the text is none.
std::optional<double> DateValue(QStringView key) {
    static const QString kDateForms[] = {QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy-M-d"),
                                         QStringLiteral("yyyy年M月d日"),
                                         QStringLiteral("yyyy.M.d")};
    static const QString kTimeForms[] = {QStringLiteral("H:m:s"), QStringLiteral("H:m"),
                                         QStringLiteral("H時m分s秒"), QStringLiteral("H時m分")};
    // Full-width digits are narrowed first, and the first blank splits a date from a time;
    // everything after it is the time part.
    const QString text = num::NarrowDigits(key).trimmed();
    if (text.isEmpty()) return std::nullopt;
    const qsizetype blank = text.indexOf(u' ');
    const QString datePart = blank < 0 ? text : text.left(blank);
    const QString timePart = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    // Tries each time form in turn and gives whole seconds since midnight, dropping milliseconds;
    // for example "12:30" matches H:m and gives 45000.
    const auto readTime = [&](const QString& part) -> std::optional<int> {
        for (const QString& form : kTimeForms) {
            const QTime time = QTime::fromString(part, form);
            if (time.isValid()) return time.msecsSinceStartOfDay() / 1000;
        }
        return std::nullopt;
    };
    // Date forms are tried in order and the first that parses wins. A date followed by a time that
    // no time form reads makes the whole key unreadable; it does not fall back to the date alone.
    for (const QString& form : kDateForms) {
        const QDate date = QDate::fromString(datePart, form);
        if (!date.isValid()) continue;
        int seconds = 0;
        if (!timePart.isEmpty()) {
            const auto time = readTime(timePart);
            if (!time) return std::nullopt;
            seconds = *time;
        }
        // Seconds counted from the Julian day, so a later date always gives a larger value and a
        // time adds at most 86399.
        return double(date.toJulianDay()) * 86400.0 + seconds;
    }
    // A time alone counts from the start of the zero date (before every date read here).
    if (blank < 0)
        if (const auto time = readTime(text)) return double(*time);
    return std::nullopt;
}

} // namespace

// Only exact matches of the listed order texts are recognised; every other text, an empty one
// included, sorts as text.
SortOrder SortOrderFromText(QStringView text) {
    if (text == u"ランダム" || text == u"適当") return SortOrder::Random;
    if (text == u"日付順") return SortOrder::Date;
    if (text == u"小さい順") return SortOrder::NumberAscending;
    if (text == u"大きい順") return SortOrder::NumberDescending;
    if (text == u"逆" || text == u"降順") return SortOrder::Reverse;
    if (text == u"漢字順") return SortOrder::Reading;
    return SortOrder::Text;
}

std::vector<qsizetype> SortedPositions(const std::vector<QStringView>& keys, SortOrder order,
                                       const SortSupport& support) {
    const auto number = [](QStringView key) { return num::ParseNumber(key); };
    const auto count = qsizetype(keys.size());
    switch (order) {
    case SortOrder::Random: {
        // From the last position down: swap with a position at or before it.
        std::vector<qsizetype> positions = Identity(count);
        // Each step takes j = round-half-even(n × r), with r from support.random(), clamped into
        // [0, n]. For example n = 2 and r = 0.6 give 1.2, so positions 2 and 1 swap. Counts of 0
        // or 1 skip the loop.
        for (qsizetype n = count - 1; n >= 1; --n) {
            const double j = num::RoundHalfEven(double(n) * support.random());
            std::swap(positions[size_t(n)], positions[size_t(std::clamp(j, 0.0, double(n)))]);
        }
        return positions;
    }
    case SortOrder::Date:
        return ByValue(keys, false, DateValue);
    case SortOrder::NumberAscending:
        return ByValue(keys, false, number);
    case SortOrder::NumberDescending:
        return ByValue(keys, true, number);
    case SortOrder::Reverse: {
        // Reverse ignores the key texts and only reverses their current order.
        std::vector<qsizetype> positions = Identity(count);
        std::reverse(positions.begin(), positions.end());
        return positions;
    }
    case SortOrder::Reading: {
        // The readings are held in a QStringList that lives through the recursive call, because
        // the views that overload builds point into it.
        QStringList readings;
        readings.reserve(count);
        for (QStringView key : keys)
            readings.append(support.reading(key.toString()));
        return SortedPositions(readings, SortOrder::Text, support);
    }
    case SortOrder::Text:
        break;
    }
    // Text, and any order that leaves the switch without returning, sorts by collation.
    return ByCollation(keys);
}

std::vector<qsizetype> SortedPositions(const QStringList& keys, SortOrder order,
                                       const SortSupport& support) {
    // The views borrow the strings of keys, which stay alive for the whole call.
    const std::vector<QStringView> views(keys.cbegin(), keys.cend());
    return SortedPositions(views, order, support);
}

} // namespace kvs
