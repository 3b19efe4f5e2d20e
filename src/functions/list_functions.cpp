// List, table and dictionary functions: cutting and joining lists, counting, searching,
// filtering, editing a table by row, column or element, and the statistics of a column.
//
// Positions name a row ("2行目"), a column ("2列目") or an element of a list ("2"). A plain
// element number counts the elements of the whole table in reading order, as the searching
// functions number them; in a one-row list it is the element's place in the list.
#include "functions/function_handlers.h"
#include "text/brackets.h"
#include "text/list_values.h"
#include "text/numerics.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace kvs {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString kCrLf = u"\r\n"_s;

// A whole number from a double, saturated: a huge position stays past any table.
qint64 Saturated(double v) {
    if (std::isnan(v)) return 0;
    if (const auto n = num::ToInt64(v)) return *n;
    return v < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// The result when it may be kept; reports the out-of-memory error and gives empty if not.
QString Checked(Kvs& kvs, QString value) {
    return kvs.CheckTextLength(value.size()) ? value : QString();
}

// ---- Column arguments

enum class Scope { Elements, AnyInRow, Column };
struct ColumnChoice {
    Scope scope = Scope::Elements;
    qint64 column = 0; // for Scope::Column, 1 or more
    // The column as the column reading takes it: 0 for every element.
    qint64 Reading() const { return scope == Scope::Column ? column : 0; }
};

// A column number, 0 or empty (every element) or "すべて"; a negative number is reported,
// and so is one too large for any whole number (error 31).
std::optional<ColumnChoice> ReadColumn(Kvs& kvs, const QString& text) {
    const QString trimmed = TrimBlanks(text);
    if (trimmed == u"すべて") return ColumnChoice{Scope::AnyInRow, 0};
    const double n = num::ToNumber(trimmed);
    if (n < 0) {
        kvs.ReportError(msg::kColumnNumberInvalid, kIconInformation);
        return std::nullopt;
    }
    const auto column = num::ToInt64(n);
    if (!column) {
        kvs.ReportError(msg::kNumberOutOfRange, kIconWarning);
        return std::nullopt;
    }
    if (*column == 0) return ColumnChoice{};
    return ColumnChoice{Scope::Column, *column};
}

// ---- Matching an element

class Matcher {
public:
    Matcher(const QString& wanted, const QString& mode) : wanted_(wanted) {
        const QString m = TrimBlanks(mode);
        whole_ = m == u"完全一致";
        caseSensitivity_ = m == u"区別しない" ? Qt::CaseInsensitive : Qt::CaseSensitive;
    }
    bool operator()(const QString& item) const {
        return whole_ ? item == wanted_ : item.contains(wanted_, caseSensitivity_);
    }

private:
    QString wanted_;
    bool whole_ = false;
    Qt::CaseSensitivity caseSensitivity_ = Qt::CaseSensitive;
};

// The decoded element n of a row whose separators are given.
QString Element(QStringView row, const std::vector<qsizetype>& seps, qint64 n) {
    return DecodeItem(RawListItemView(row, seps, n).toString());
}

// Calls visit(rowNumber, row, separators) for every row; stops early when the run is
// stopped. Reports progress after each row when asked.
template <typename Visit>
void ForEachRow(Kvs& kvs, const QStringList& rows, bool progress, Visit visit) {
    std::vector<qsizetype> seps;
    for (qsizetype r = 0; r < rows.size() && !kvs.StopRequested; ++r) {
        ListSeparators(rows[r], seps);
        visit(r + 1, QStringView(rows[r]), seps);
        if (progress) kvs.ReportProgress(double(r + 1), double(rows.size()));
    }
}

// The numbers of the matching rows (a column or any element) or, for every element, of
// the matching elements counted over the table; with rowsOnly the row numbers of rows in
// which any element matches whatever the scope.
std::vector<qint64> Matches(Kvs& kvs, const QString& table, const ColumnChoice& choice,
                            const Matcher& matches, bool rowsOnly) {
    std::vector<qint64> out;
    qint64 counted = 0;
    ForEachRow(kvs, TableRows(table), true,
               [&](qint64 r, QStringView row, const std::vector<qsizetype>& seps) {
                   if (choice.scope == Scope::Column) {
                       if (matches(Element(row, seps, choice.column))) out.push_back(r);
                       return;
                   }
                   const qsizetype count = ListItemCount(row, qsizetype(seps.size()));
                   for (qsizetype i = 1; i <= count; ++i) {
                       ++counted;
                       if (!matches(Element(row, seps, i))) continue;
                       if (rowsOnly || choice.scope == Scope::AnyInRow) {
                           out.push_back(r);
                           return;
                       }
                       out.push_back(counted);
                   }
               });
    return out;
}

QString NumberList(const std::vector<qint64>& numbers) {
    QString out;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out.append(u',');
        out.append(QString::number(numbers[i]));
    }
    return out;
}

// ---- Positions

struct Position {
    enum Kind { Element, Row, Column } kind = Element;
    std::optional<double> number; // nullopt: no number
    qint64 Index() const { return Saturated(number.value_or(0)); }
    QString Text() const { return num::NumberToText(number.value_or(0)); }
};

// The kind by the last two characters, and the number before them.
Position ParsePosition(const QString& text) {
    Position p;
    QStringView t = TrimBlanks(QStringView(text));
    if (t.endsWith(u"行目")) {
        p.kind = Position::Row;
        t.chop(2);
    } else if (t.endsWith(u"列目")) {
        p.kind = Position::Column;
        t.chop(2);
    }
    p.number = num::ParseNumber(TrimBlanks(t));
    return p;
}

// A position argument as written: the evaluated text, or, when that is no position, the
// written kind with its number part evaluated (so that "N行目" takes the variable N).
Position ReadPosition(Kvs& kvs, const QString& raw) {
    Position p = ParsePosition(kvs.EvaluateValue(raw));
    if (p.number) return p;
    const Position written = ParsePosition(raw);
    if (written.kind == Position::Element) return p;
    const QString numberPart = TrimBlanks(raw).chopped(2);
    p.kind = written.kind;
    p.number = num::ParseNumber(TrimBlanks(kvs.EvaluateValue(numberPart)));
    return p;
}

// Reports a position that names no place: error 9 for rows, 10 for columns and elements.
void ReportMissingPlace(Kvs& kvs, const Position& p) {
    kvs.ReportError(p.kind == Position::Row ? msg::kNoSuchRow : msg::kNoSuchColumn,
                    kIconInformation, p.Text());
}

void ReportUnreadablePlace(Kvs& kvs) {
    kvs.ReportError(msg::kSpecifyCorrectly, kIconInformation, u"対象となる場所"_s);
}

// The rows of a table as raw items, for the editing functions: rows that change are
// joined again with ",".
struct Grid {
    explicit Grid(const QString& table) : rows(TableRows(table)) {}
    QStringList rows;
    QStringList Items(qsizetype r) const { return RawListItems(rows[r]); }
    qsizetype Longest() const {
        qsizetype longest = 0;
        std::vector<qsizetype> seps;
        for (const QString& row : rows) {
            ListSeparators(row, seps);
            longest = std::max(longest, ListItemCount(row, qsizetype(seps.size())));
        }
        return longest;
    }
    qint64 ElementCount() const {
        qint64 count = 0;
        for (const QString& row : rows)
            count += row.isEmpty() ? 0 : qint64(ListSeparators(row).size()) + 1;
        return count;
    }
    // The row and the place in it of element n (1-based) counted over the table; false
    // when the table has fewer elements.
    bool Locate(qint64 n, qsizetype& row, qsizetype& place) const {
        std::vector<qsizetype> seps;
        qint64 before = 0;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            ListSeparators(rows[r], seps);
            const qsizetype count = ListItemCount(rows[r], qsizetype(seps.size()));
            if (n <= before + count) {
                row = r;
                place = qsizetype(n - before - 1);
                return true;
            }
            before += count;
        }
        return false;
    }
    QString Join() const { return rows.join(kCrLf); }
};

qint64 TotalLength(const QStringList& rows) {
    qint64 total = rows.isEmpty() ? 0 : 2 * (rows.size() - 1);
    for (const QString& row : rows)
        total += row.size();
    return total;
}

// ---- The handlers

void FnCut(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    result = Checked(kvs, CutIntoList(v.value(0), v.value(1)));
}

void FnCutLines(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    result = Checked(kvs, CutIntoList(v.value(0), kCrLf));
}

void FnJoin(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const QString& list = v.value(0);
    const QString separator = v.value(1);
    // Each separator between items adds its length: refused before it is made.
    const std::vector<qsizetype> separators = ListSeparators(list);
    if (!kvs.CheckTextLength(list.size() + qint64(separators.size()) * (separator.size() - 1)))
        return;
    result = JoinListItems(list, separators, separator);
}

void FnCount(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    QStringView table(v.value(0));
    if (table.endsWith(kCrLf)) table.chop(2);
    if (table.isEmpty()) {
        result = u"0"_s;
        return;
    }
    const QString direction = TrimBlanks(v.value(1));
    const qsizetype breaks = CountOccurrences(table, kCrLf);
    if (direction == u"行") {
        result = QString::number(breaks + 1);
    } else if (direction == u"列") {
        result = QString::number(Grid(table.toString()).Longest());
    } else {
        result = QString::number(qsizetype(ListSeparators(table).size()) + breaks + 1);
    }
}

void FnSearch(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const auto choice = ReadColumn(kvs, v.value(2));
    if (!choice) return;
    result = NumberList(Matches(kvs, v.value(0), *choice, Matcher(v.value(1), v.value(3)), false));
}

void FnSearchRows(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const auto choice = ReadColumn(kvs, v.value(2));
    if (!choice) return;
    const QString& table = v.value(0);
    const QStringList rows = TableRows(table);
    QStringList found;
    for (qint64 r : Matches(kvs, table, *choice, Matcher(v.value(1), v.value(3)), true))
        found.append(rows[qsizetype(r - 1)]);
    result = found.join(kCrLf);
}

void FnExtract(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const auto choice = ReadColumn(kvs, v.value(2));
    if (!choice) return;
    const QString& wanted = v.value(1);
    const bool excluding = TrimBlanks(v.value(3)).startsWith(u"一致しない");
    const Qt::CaseSensitivity cs =
        TrimBlanks(v.value(4)) == u"区別しない" ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QStringList kept;
    for (const QString& item : ColumnItems(v.value(0), choice->Reading()))
        if (item.contains(wanted, cs) != excluding) kept.append(item);
    result = JoinAsList(kept);
}

void FnSelect(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const QString table = kvs.EvaluateValue(raw.value(0));
    const QString condition = TrimBlanks(raw.value(1));
    const auto choice = ReadColumn(kvs, kvs.EvaluateValue(raw.value(2)));
    if (!choice) return;
    const QStringList items = ColumnItems(table, choice->Reading());
    std::vector<qint64> held;
    for (qsizetype i = 0; i < items.size() && !kvs.StopRequested; ++i) {
        kvs.SetLastResult(items[i]);
        if (kvs.EvaluateCondition(condition, 0, false)) held.push_back(i + 1);
        kvs.ReportProgress(double(i + 1), double(items.size()));
    }
    result = NumberList(held);
}

void FnDelete(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    Grid grid(kvs.EvaluateValue(raw.value(0)));
    const Position p = ReadPosition(kvs, raw.value(1));
    if (!p.number) return ReportUnreadablePlace(kvs);
    const qint64 n = p.Index();
    switch (p.kind) {
    case Position::Row:
        if (n < 1 || n > grid.rows.size()) return ReportMissingPlace(kvs, p);
        grid.rows.removeAt(qsizetype(n - 1));
        break;
    case Position::Column:
        if (n < 1 || n > grid.Longest()) return ReportMissingPlace(kvs, p);
        for (qsizetype r = 0; r < grid.rows.size(); ++r) {
            QStringList items = grid.Items(r);
            if (items.size() < n) continue;
            items.removeAt(qsizetype(n - 1));
            grid.rows[r] = items.join(u',');
        }
        break;
    case Position::Element: {
        qsizetype row = 0, place = 0;
        if (n < 1 || !grid.Locate(n, row, place)) return ReportMissingPlace(kvs, p);
        QStringList items = grid.Items(row);
        items.removeAt(place);
        grid.rows[row] = items.join(u',');
        break;
    }
    }
    result = grid.Join();
}

void FnInsert(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const QString inserted = kvs.EvaluateValue(raw.value(0));
    const Position p = ReadPosition(kvs, raw.value(1));
    Grid grid(kvs.EvaluateValue(raw.value(2)));
    if (!p.number) return ReportUnreadablePlace(kvs);
    const qint64 n = p.Index();
    if (n < 1) return ReportMissingPlace(kvs, Position{Position::Column, p.number});
    // Every place before the new one takes a character at least: a place past the longest
    // value is refused before anything is built.
    if (n - 1 > Kvs::kMaxTextLength) return kvs.ReportOutOfMemory();
    const qint64 length = TotalLength(grid.rows) + inserted.size();
    switch (p.kind) {
    case Position::Row: {
        // Empty rows fill the gap up to the new row.
        const qint64 gap = std::max<qint64>(0, n - 1 - grid.rows.size());
        if (!kvs.CheckTextLength(length + 2 * (gap + 1))) return;
        for (qint64 k = 0; k < gap; ++k)
            grid.rows.append(QString());
        grid.rows.insert(qsizetype(n - 1), inserted);
        break;
    }
    case Position::Column: {
        // Element i of the new list goes into row i before column n; rows beyond the new
        // elements get an empty element, new elements beyond the rows make new rows.
        const QStringList added = RawListItems(inserted);
        qint64 grown = length;
        for (qsizetype r = 0; r < std::max(grid.rows.size(), added.size()); ++r) {
            const qint64 have = r < grid.rows.size() ? grid.Items(r).size() : 0;
            grown += std::max<qint64>(0, n - 1 - have) + 1 + (r < grid.rows.size() ? 0 : 2);
            if (grown > Kvs::kMaxTextLength) break;
        }
        if (!kvs.CheckTextLength(grown)) return;
        while (grid.rows.size() < added.size())
            grid.rows.append(QString());
        for (qsizetype r = 0; r < grid.rows.size(); ++r) {
            QStringList items = grid.Items(r);
            while (items.size() < n - 1)
                items.append(QString());
            items.insert(qsizetype(n - 1), r < added.size() ? added[r] : QString());
            grid.rows[r] = items.join(u',');
        }
        break;
    }
    case Position::Element: {
        // Before element n counted over the table; past the end the last row grows, empty
        // elements filling the gap.
        const QStringList added = RawListItems(inserted);
        if (grid.rows.isEmpty()) grid.rows.append(QString());
        qsizetype row = 0, place = 0;
        qint64 gap = 0;
        if (!grid.Locate(n, row, place)) {
            row = grid.rows.size() - 1;
            place = grid.Items(row).size();
            gap = n - 1 - grid.ElementCount();
        }
        if (!kvs.CheckTextLength(length + gap + added.size() + 1)) return;
        QStringList items = grid.Items(row);
        for (qint64 k = 0; k < gap; ++k)
            items.append(QString());
        place += qsizetype(gap);
        for (qsizetype k = 0; k < added.size(); ++k)
            items.insert(place + k, added[k]);
        grid.rows[row] = items.join(u',');
        break;
    }
    }
    result = grid.Join();
}

void FnProcess(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    Grid grid(kvs.EvaluateValue(raw.value(0)));
    const QString positionText = TrimBlanks(raw.value(1));
    QString expression = TrimBlanks(raw.value(2));
    Position p;
    if (!positionText.isEmpty()) {
        p = ReadPosition(kvs, positionText);
        if (!p.number) return ReportUnreadablePlace(kvs);
    }
    const qint64 n = p.Index();
    if (p.kind == Position::Row && (n < 1 || n > grid.rows.size()))
        return ReportMissingPlace(kvs, p);
    if (p.kind == Position::Column && (n < 1 || n > grid.Longest()))
        return ReportMissingPlace(kvs, p);
    if (p.kind == Position::Element) expression = StripEnclosing(expression, u'「', u'」');
    // The elements to process: (row, place) pairs.
    std::vector<std::pair<qsizetype, qsizetype>> places;
    for (qsizetype r = 0; r < grid.rows.size(); ++r) {
        if (p.kind == Position::Row && r != n - 1) continue;
        std::vector<qsizetype> seps;
        ListSeparators(grid.rows[r], seps);
        const qsizetype count = ListItemCount(grid.rows[r], qsizetype(seps.size()));
        if (p.kind == Position::Column) {
            if (count >= n) places.emplace_back(r, qsizetype(n - 1));
        } else {
            for (qsizetype i = 0; i < count; ++i)
                places.emplace_back(r, i);
        }
    }
    qint64 length = TotalLength(grid.rows);
    qsizetype current = -1;
    QStringList items;
    const auto flush = [&] {
        if (current >= 0) grid.rows[current] = items.join(u',');
    };
    for (size_t k = 0; k < places.size() && !kvs.StopRequested; ++k) {
        const auto [r, i] = places[k];
        if (r != current) {
            flush();
            current = r;
            items = grid.Items(r);
        }
        kvs.SetLastResult(DecodeItem(items[i]));
        QString value = EscapeListItem(kvs.EvaluateValue(expression));
        length += value.size() - items[i].size();
        if (!kvs.CheckTextLength(length)) return;
        items[i] = std::move(value);
        kvs.ReportProgress(double(k + 1), double(places.size()));
    }
    flush();
    result = grid.Join();
}

void FnSwap(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    Grid grid(kvs.EvaluateValue(raw.value(0)));
    const Position a = ReadPosition(kvs, raw.value(1));
    const Position b = ReadPosition(kvs, raw.value(2));
    if (a.kind != b.kind) {
        kvs.ReportError(msg::kDifferentDirections, kIconInformation);
        return;
    }
    if (!a.number || !b.number) return ReportUnreadablePlace(kvs);
    for (const Position* p : {&a, &b})
        if (p->Index() < 1) return ReportMissingPlace(kvs, Position{Position::Column, p->number});
    const qint64 i = a.Index(), j = b.Index();
    if (a.kind == Position::Row) {
        for (const Position* p : {&a, &b})
            if (p->Index() > grid.rows.size()) return ReportMissingPlace(kvs, *p);
        grid.rows.swapItemsAt(qsizetype(i - 1), qsizetype(j - 1));
        result = grid.Join();
        return;
    }
    // Columns and plain numbers: the two elements of every row that has either; a row
    // without the farther one grows empty elements up to it.
    const qint64 longest = grid.Longest();
    for (const Position* p : {&a, &b})
        if (p->Index() > longest) return ReportMissingPlace(kvs, *p);
    const qint64 lo = std::min(i, j), hi = std::max(i, j);
    qint64 length = TotalLength(grid.rows);
    for (qsizetype r = 0; r < grid.rows.size(); ++r) {
        const qint64 have = grid.Items(r).size();
        if (have >= lo && have < hi) length += hi - have;
    }
    if (!kvs.CheckTextLength(length)) return;
    for (qsizetype r = 0; r < grid.rows.size(); ++r) {
        QStringList items = grid.Items(r);
        if (items.size() < lo) continue;
        while (items.size() < hi)
            items.append(QString());
        items.swapItemsAt(qsizetype(lo - 1), qsizetype(hi - 1));
        grid.rows[r] = items.join(u',');
    }
    result = grid.Join();
}

// The column's elements for the statistics, or nullopt (reported) for a negative column.
std::optional<QStringList> StatisticsColumn(Kvs& kvs, const QString& args) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const auto choice = ReadColumn(kvs, v.value(1));
    if (!choice) return std::nullopt;
    return ColumnItems(v.value(0), choice->Reading());
}

// A number as the result; a result that is no finite number is the overflow fault.
void SetNumber(QString& result, Kvs& kvs, double value) {
    if (!std::isfinite(value)) {
        kvs.OverflowRaised = true;
        return;
    }
    result = num::NumberToText(value);
}

void FnColumn(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    if (const auto items = StatisticsColumn(kvs, args)) result = Checked(kvs, JoinAsList(*items));
}

void FnSum(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto items = StatisticsColumn(kvs, args);
    if (!items) return;
    double sum = 0;
    for (const QString& item : *items)
        sum += num::ToNumber(item);
    SetNumber(result, kvs, sum);
}

void FnMean(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto items = StatisticsColumn(kvs, args);
    if (!items) return;
    double sum = 0;
    qint64 count = 0;
    for (const QString& item : *items) {
        if (item.isEmpty()) continue;
        sum += num::ToNumber(item);
        ++count;
    }
    // No non-empty element: 0 / 0, a fault that leaves the result empty.
    if (count == 0) return;
    SetNumber(result, kvs, sum / double(count));
}

template <bool Largest>
void FnExtreme(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto items = StatisticsColumn(kvs, args);
    if (!items) return;
    // Empty elements take no part: not even the first, whose 0 would beat a column of
    // negative numbers in a maximum. A column of empty elements has no extreme.
    std::optional<double> best;
    for (const QString& item : *items) {
        if (item.isEmpty()) continue;
        if (!best) {
            best = num::ToNumber(item);
            continue;
        }
        const auto n = num::ParseNumber(item);
        if (!n) return; // text that is no number fails the call
        if (Largest ? *n > *best : *n < *best) best = *n;
    }
    if (best) SetNumber(result, kvs, *best);
}

void FnDeviationScores(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto items = StatisticsColumn(kvs, args);
    if (!items || items->isEmpty()) return;
    // The mean and the deviation in long double, whose range holds the squares of any two
    // numbers' difference, so that numbers near the largest give their true scores.
    const auto n = static_cast<long double>(items->size());
    long double sum = 0;
    for (const QString& item : *items)
        sum += num::ToNumber(item);
    const long double mean = sum / n;
    long double squares = 0;
    for (const QString& item : *items) {
        const long double d = num::ToNumber(item) - mean;
        squares += d * d;
    }
    const long double deviation = std::sqrt(squares / n);
    QStringList scores;
    for (const QString& item : *items) {
        const auto x = num::ParseNumber(item);
        if (!x || deviation == 0) {
            scores.append(item);
            continue;
        }
        // The score is 50 + 10 × the standard score, the standard score taken to two
        // decimals (halves to even).
        const auto z = double((*x - mean) / deviation);
        const double score = 50 + num::RoundHalfEven(z * 100) / 10;
        if (!std::isfinite(score)) {
            kvs.OverflowRaised = true;
            return;
        }
        scores.append(num::NumberToText(score));
    }
    result = JoinAsList(scores);
}

void FnDictionary(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    result = DictionaryGet(v.value(0), v.value(1)).value_or(QString());
}

void FnDictionaryRemove(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    result = DictionaryWithout(v.value(0), v.value(1));
}

void FnDictionaryKeys(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    result = DictionaryKeys(v.value(0));
}

// clang-format off
constexpr FunctionRow kListRows[] = {
    {u"辞書", 2, u"", FnDictionary},
    {u"辞書削除", 2, u"", FnDictionaryRemove},
    {u"辞書一覧", 1, u"", FnDictionaryKeys},
    {u"区切れ", 2, u"を,で", FnCut},
    {u"行区切り", 1, u"", FnCutLines},
    {u"繋げろ", 2, u"を,で", FnJoin},
    {u"配列数", 1, u"から,方向", FnCount},
    {u"配列検索", 2, u"から,を,列目", FnSearch},
    {u"配列取り出し", 2, u"から,を,列目,もの", FnExtract},
    {u"配列削除", 2, u"から,を", FnDelete},
    {u"配列判別", 2, u"を,で,列目", FnSelect},
    {u"配列挿入", 3, u"", FnInsert},
    {u"配列処理", 3, u"", FnProcess},
    {u"配列交換", 3, u"", FnSwap},
    {u"列取り出し", 2, u"から,列目", FnColumn},
    {u"列検索", 0, u"", FnSearchRows},
    {u"偏差値", 1, u"から,列目", FnDeviationScores},
    {u"平均", 1, u"から,列目", FnMean},
    {u"合計", 1, u"から,列目", FnSum},
    {u"最大値", 1, u"列目", FnExtreme<true>},
    {u"最小値", 1, u"列目", FnExtreme<false>},
};
// clang-format on

} // namespace

void RegisterListFunctions(FunctionTable& table) {
    RegisterRows(table, kListRows);
}

} // namespace kvs
