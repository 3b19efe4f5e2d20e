// Sorting the keys of a list or table value in one of the orders of the sorting verb. The
// result is the new order as positions into the keys, so that a table's rows follow their
// keys whole.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

namespace kvs {

enum class SortOrder {
    Random,           // "ランダム", "適当"
    Date,             // "日付順"
    NumberAscending,  // "小さい順"
    NumberDescending, // "大きい順"
    Reverse,          // "逆", "降順": the current order reversed
    Reading,          // "漢字順": by the readings of the keys
    Text,             // anything else
};

SortOrder SortOrderFromText(QStringView text);

// What an order needs besides the keys: a random number in [0, 1), the reading of a key.
struct SortSupport {
    std::function<double()> random;
    std::function<QString(const QString&)> reading;
};

// The positions of the keys in their sorted order. The sorts are stable: keys that compare
// equal keep their order. Text compares as the Japanese collation does, ignoring letter
// case and width; readings compare as text. Keys that are no number (no date) come after
// the others in their own order, in both directions.
std::vector<qsizetype> SortedPositions(const std::vector<QStringView>& keys, SortOrder order,
                                       const SortSupport& support);
// The same for keys held as texts.
std::vector<qsizetype> SortedPositions(const QStringList& keys, SortOrder order,
                                       const SortSupport& support);

} // namespace kvs
