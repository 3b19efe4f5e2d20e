// "並び替え": sorts a list or table value held by a variable, a table by one column with
// its rows kept whole. The variable changes only when the sort succeeded.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/list_sorting.h"
#include "text/list_values.h"
#include "text/numerics.h"
#include "text/text_reading.h"

#include <deque>
#include <limits>

namespace kvs {

void CmdSort(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を", u"に"});
    const QStringList args = kvs.GetArguments(line, particles);
    QString name = TrimBlanks(args[0]);
    if (name.isEmpty()) {
        kvs.ReportError(msg::kMissingCommandArguments, kIconInformation);
        return;
    }
    const SortOrder order = SortOrderFromText(TrimBlanks(kvs.EvaluateValue(args[1])));

    // "表の2列目": the variable before the last "の", sorted by that column.
    qint64 column = 1;
    bool byColumn = false;
    if (!kvs.FindVariable(name)) {
        const qsizetype no = name.lastIndexOf(u'の');
        if (no > 0) {
            QString number = name.mid(no + 1);
            number.chop(2); // "列目"
            const double n = kvs.EvaluateNumber(number);
            column = num::ToInt64(n).value_or(n < 0 ? -1 : std::numeric_limits<qint64>::max());
            name = name.left(no);
            byColumn = true;
        }
    }
    bool notFound = false;
    QString value = kvs.GetVariable(name, &notFound);
    if (value.endsWith(u"\r\n")) value.chop(2);

    const bool table = byColumn || value.contains(u"\r\n");
    // The keys as views: of the rows (in `value`), of the list's items, or of the keys an
    // escape form made (each its own text, at an address that stays).
    std::vector<QStringView> keys;
    std::vector<QStringView> rows; // the table's rows, in `value`
    QStringList items;
    std::deque<QString> decoded;
    if (table) {
        const auto reportColumn = [&] {
            kvs.ReportError(msg::kNoSuchColumn, kIconInformation, QString::number(column));
        };
        if (column < 1) return reportColumn();
        rows = TableRowViews(value);
        keys.reserve(rows.size());
        std::vector<qsizetype> seps;
        for (QStringView row : rows) {
            ListSeparators(row, seps);
            if (!row.isEmpty() && column > ListItemCount(row, qsizetype(seps.size())))
                return reportColumn();
            const QStringView item = RawListItemView(row, seps, column);
            if (item.contains(u'{')) {
                decoded.push_back(DecodeItem(item.toString()));
                keys.push_back(decoded.back());
            } else {
                keys.push_back(item);
            }
        }
    } else {
        items = ListItems(value);
        keys.assign(items.cbegin(), items.cend());
    }

    SortSupport support;
    support.random = [&kvs] { return kvs.Random.generateDouble(); };
    if (order == SortOrder::Reading) {
        if (!ReadingsAvailable()) {
            kvs.ReportError(msg::kInputMethodRequired, kIconError);
            return;
        }
        support.reading = [](const QString& key) { return ReadingOf(key).value_or(key); };
    }
    const std::vector<qsizetype> positions = SortedPositions(keys, order, support);

    if (table) {
        // The rows in their new order, as long as the table was.
        QString sorted;
        sorted.reserve(value.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            if (i > 0) sorted.append(u"\r\n");
            sorted.append(rows[size_t(positions[i])]);
        }
        kvs.AssignVariable(name, sorted);
        return;
    }
    QStringList sorted;
    sorted.reserve(items.size());
    for (qsizetype p : positions)
        sorted.append(items[p]);
    kvs.AssignVariable(name, JoinAsList(sorted));
}

} // namespace kvs
