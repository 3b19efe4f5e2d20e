/*
 * Reads and writes the text forms of list, table and dictionary values. A list is items separated
 * by ",", "、" or "，"; a table is lists joined by CR LF; a dictionary is "key=value" lines joined
 * by CR LF. Items carry a brace escape form so that separators, braces and line breaks survive
 * inside them, and dictionary values use a smaller code set. Reading an item goes through the
 * separator positions, then the raw item, then DecodeItem; writing escapes the new text first and
 * splices it in. DictionaryIndex keeps line starts of one dictionary text in a hash table, and
 * after each WriteDictionaryEntry it must be told the old and new line through Written so that its
 * starts follow the text.
 */
#include "text/list_values.h"
#include "text/text_search.h"

#include "text/brackets.h"
#include "text/names.h"
#include "text/numerics.h"

#include <algorithm>
#include <array>
#include <functional>

namespace kvs {
namespace {

// The row separator of tables and the line separator of dictionaries.
const QString kCrLf = QStringLiteral("\r\n");
// The order matters: SplitListRaw prefers an earlier kind over a later one at every cut.
constexpr char16_t kSeparatorKinds[3] = {u',', u'、', u'，'};

// Positions of the separators of each kind outside brackets, in one pass.
struct SeparatorPositions {
    std::array<std::vector<qsizetype>, 3> kinds;
};

SeparatorPositions FindSeparators(QStringView text) {
    SeparatorPositions out;
    // A first pass without bracket tracking lets texts with no separator at all return at once.
    bool any = false;
    for (QChar c : text) {
        if (IsListSeparator(c)) {
            any = true;
            break;
        }
    }
    if (!any) return out;
    // The bracket counts are those of the whole text.
    detail::BracketState brackets(text, kStandardBrackets);
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        brackets.Add(c);
        // A separator counts only when the bracket state, after taking in this very character, is
        // outside every bracket.
        for (size_t k = 0; k < 3; ++k)
            if (c == QChar(kSeparatorKinds[k]) && !brackets.Inside()) out.kinds[k].push_back(pos);
    }
    return out;
}

} // namespace

// Kinds are tried one after another, not by position: "、" is looked for only when no "," remains
// from start. For example, "a、b,c" from 0 gives 3 (the ","), not 1.
qsizetype FindNextSeparator(QStringView text, qsizetype start, bool allKinds) {
    qsizetype pos = FindOutsideBrackets(text, u",", start);
    if (pos >= 0 || !allKinds) return pos;
    pos = FindOutsideBrackets(text, u"、", start);
    if (pos >= 0) return pos;
    return FindOutsideBrackets(text, u"，", start);
}

QStringList SplitListRaw(const QString& text) {
    const SeparatorPositions seps = FindSeparators(text);
    QStringList out;
    qsizetype start = 0;
    // Per-kind cursors into the position lists; start only grows, so each list is walked once over
    // the whole split.
    std::array<size_t, 3> next{};
    while (true) {
        // The first kind that still occurs in the rest decides.
        qsizetype sep = -1;
        // Example "a、b,c": the first cut is at the "," (3), giving "a、b"; from 4 no "," is left
        // and the "、" at 1 lies behind start, so the rest "c" is the last item.
        for (size_t k = 0; k < 3 && sep < 0; ++k) {
            auto& list = seps.kinds[k];
            while (next[k] < list.size() && list[next[k]] < start)
                ++next[k];
            if (next[k] < list.size()) sep = list[next[k]];
        }
        if (sep < 0) break;
        out.append(text.mid(start, sep - start));
        start = sep + 1;
    }
    // The text after the last cut is always added, so an empty text gives one empty item.
    out.append(text.mid(start));
    return out;
}

QStringList SplitCallArgumentsRaw(const QString& text) {
    // The text is split after StripEnclosing has been applied with the full-width parentheses.
    return SplitListRaw(StripEnclosing(text, u'（', u'）'));
}

QStringList SplitPositionalArguments(const QString& text) {
    // Every kind becomes "," first, so each separator outside brackets cuts, whatever its kind.
    return SplitListRaw(NormaliseSeparators(text));
}

namespace {
// Where the first character that the list escape form writes otherwise stands; the size
// of the text when there is none.
qsizetype FirstToEscape(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone "\r" also stops the scan; EscapeListItem then copies it unchanged, since only CR
        // LF has a code.
        if (c == u'{' || c == u'}' || IsListSeparator(c) || c == u'\r') return i;
    }
    return text.size();
}
} // namespace

QString EscapeListItem(const QString& text) {
    qsizetype i = FirstToEscape(text);
    const qsizetype n = text.size();
    // The text itself is returned when nothing needs escaping; otherwise the unchanged prefix is
    // copied once. Example: "a,b{" becomes "a{**}b{[}".
    if (i == n) return text;
    QString out = text.left(i);
    out.reserve(n + 8);
    for (; i < n; ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'{':
            out.append(u"{[}");
            break;
        case u'}':
            out.append(u"{]}");
            break;
        case u'、':
            out.append(u"{//}");
            break;
        case u',':
            out.append(u"{**}");
            break;
        case u'，':
            out.append(u"{*/}");
            break;
        case u'\r':
            if (i + 1 < n && text[i + 1] == u'\n') {
                out.append(u"{*n}");
                ++i;
            } else {
                out.append(c);
            }
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

namespace {
// Decodes "{...}" codes from a table of (code, replacement).
struct EscapeCode {
    QStringView code;
    QStringView text;
};
constexpr EscapeCode kListCodes[] = {{u"{[}", u"{"},  {u"{]}", u"}"},   {u"{//}", u"、"},
                                     {u"{**}", u","}, {u"{*/}", u"，"}, {u"{*n}", u"\r\n"}};
constexpr EscapeCode kDictionaryCodes[] = {{u"{[}", u"{"}, {u"{]}", u"}"}, {u"{*n}", u"\r\n"}};

template <size_t N> QString Unescape(const QString& text, const EscapeCode (&codes)[N]) {
    // Codes are tried in table order at each "{"; a "{" that starts no code is copied as it is.
    qsizetype i = text.indexOf(u'{');
    if (i < 0) return text;
    QString out = text.left(i);
    out.reserve(text.size());
    const QStringView view(text);
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'{') {
            bool matched = false;
            for (const EscapeCode& e : codes) {
                // Decoded text is never scanned again, so "{[}**}" gives "{**}" and not ",", which
                // keeps escaping followed by unescaping faithful.
                if (view.mid(i).startsWith(e.code)) {
                    out.append(e.text);
                    i += e.code.size();
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}
} // namespace

QString UnescapeListItem(const QString& text) {
    return Unescape(text, kListCodes);
}

QString DecodeItem(const QString& item) {
    // Items without "{", and items num::IsNumeric accepts, are returned undecoded.
    if (!item.contains(u'{') || num::IsNumeric(item)) return item;
    return UnescapeListItem(item);
}

namespace {
// The length of a value in the dictionary escape form: each "{", "}" and CR LF takes two
// characters more.
qint64 EscapedDictionaryLength(QStringView value) {
    const char16_t* const p = value.utf16();
    const qsizetype n = value.size();
    // This count must agree with EscapeDictionaryValue exactly, since it sizes that output and
    // WrittenDictionaryLength: "{" and "}" become three characters and CR LF four, while a lone CR
    // stays one.
    qint64 length = n;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'{' || p[i] == u'}') {
            length += 2;
        } else if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n') {
            length += 2;
            ++i;
        }
    }
    return length;
}
} // namespace

QString EscapeDictionaryValue(const QString& text) {
    const char16_t* const p = QStringView(text).utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // This scan stops at any "\r", even one without "\n"; the loop below skips such a CR, so it
    // stays inside the copied run.
    while (i < n && p[i] != u'{' && p[i] != u'}' && p[i] != u'\r')
        ++i;
    if (i == n) return text;
    QString out;
    out.reserve(EscapedDictionaryLength(text));
    // The text between the characters that are escaped is copied a run at a time.
    qsizetype run = 0;
    for (; i < n; ++i) {
        const char16_t c = p[i];
        const bool lineBreak = c == u'\r' && i + 1 < n && p[i + 1] == u'\n';
        if (c != u'{' && c != u'}' && !lineBreak) continue;
        out.append(QStringView(p + run, i - run));
        out.append(c == u'{' ? u"{[}" : c == u'}' ? u"{]}" : u"{*n}");
        if (lineBreak) ++i;
        // run marks the first character not yet copied; after CR LF it points past the "\n".
        run = i + 1;
    }
    out.append(QStringView(p + run, n - run));
    return out;
}

QString UnescapeDictionaryValue(const QString& text) {
    return Unescape(text, kDictionaryCodes);
}

QString NormaliseSeparators(const QString& value) {
    if (!value.contains(u'、') && !value.contains(u'，')) return value;
    QString out = value;
    // Replaces every "、" and "，", inside brackets too, so the result uses "," alone.
    out.replace(u'、', u',').replace(u'，', u',');
    return out;
}

std::vector<qsizetype> ListSeparators(QStringView value) {
    std::vector<qsizetype> positions;
    ListSeparators(value, positions);
    return positions;
}

void ListSeparators(QStringView value, std::vector<qsizetype>& positions) {
    // Clears the vector first, so ColumnItems can reuse one buffer for every row; all three kinds
    // count, and brackets are not considered here, unlike FindSeparators.
    positions.clear();
    const QChar* data = value.data();
    for (qsizetype i = 0, n = value.size(); i < n; ++i)
        if (IsListSeparator(data[i])) positions.push_back(i);
}

QStringList RawListItems(const QString& value) {
    // An empty value gives no items, while SplitListRaw gives one empty item for the same text.
    if (value.isEmpty()) return QStringList();
    return NormaliseSeparators(value).split(u',');
}

QStringList ListItems(const QString& value) {
    QStringList items = RawListItems(value);
    for (QString& item : items)
        item = DecodeItem(item);
    return items;
}

QString ListItem(const QString& value, qint64 n) {
    // Item 0 is the whole value, returned without decoding.
    if (n == 0) return value;
    return DecodeItem(RawListItem(value, ListSeparators(value), n));
}

qsizetype AppendListItem(QString& list, qsizetype count, qint64 n, QStringView item) {
    // One separator joins the new item to a non-empty list, and one more is added for each missing
    // item before it. Example: count 2 and n 5 give 1 + 2 = 3, written as ",,," and then the item,
    // making it item 5; count 0 and n 1 give none.
    const auto separators = qsizetype((count > 0 ? 1 : 0) + std::max<qint64>(0, n - count - 1));
    // The common append (one separator and a short item) grows the text once, in place
    // (an item within the list itself is copied first: growing may move the list).
    constexpr qsizetype kJoined = 64;
    if (separators == 1 && item.size() < kJoined) {
        char16_t copy[kJoined];
        const char16_t* from = item.utf16();
        const auto* const begin = reinterpret_cast<const char16_t*>(list.constData());
        // std::less and std::less_equal compare pointers of unrelated arrays with a defined
        // result, which plain < does not promise.
        if (std::less_equal<>()(begin, from) && std::less<>()(from, begin + list.size())) {
            std::copy_n(from, item.size(), copy);
            from = copy;
        }
        AppendCommaAndItem(list, QStringView(from, item.size()));
        return separators;
    }
    // The count of separators added is returned on both paths.
    if (separators > 0) list.append(QString(separators, u','));
    list.append(item);
    return separators;
}

QString SetRawListItem(const QString& list, qint64 n, QStringView item) {
    // The result keeps "," as its only separator, even for items not touched.
    QString value = NormaliseSeparators(list);
    const std::vector<qsizetype> seps = ListSeparators(value);
    const qsizetype count = ListItemCount(value, qsizetype(seps.size()));
    if (n > count) {
        AppendListItem(value, count, n, item);
        return value;
    }
    // n is taken to be at least 1 here. Example: "a,b,c" with n 2 has separators [1,3], so start 2
    // and end 3 replace "b", giving "a,x,c".
    const qsizetype start = n == 1 ? 0 : seps[size_t(n - 2)] + 1;
    const qsizetype end = size_t(n - 1) < seps.size() ? seps[size_t(n - 1)] : value.size();
    QString out;
    out.reserve(value.size() - (end - start) + item.size());
    out.append(QStringView(value).left(start));
    out.append(item);
    out.append(QStringView(value).mid(end));
    return out;
}

QString SetListItem(const QString& list, qint64 n, const QString& value) {
    // A negative n leaves the list as it is, and n 0 replaces the whole value without escaping.
    if (n < 0) return list;
    if (n == 0) return value;
    return SetRawListItem(list, n, EscapeListItem(value));
}

std::optional<QString> TableRow(const QString& table, qint64 row) {
    // Rows count from 1, and nothing comes back when the table has fewer rows; a trailing CR LF
    // makes an empty last row.
    if (row < 1) return std::nullopt;
    qsizetype start = 0;
    for (qint64 r = 1; r < row; ++r) {
        const qsizetype lineEnd = FindText(table, kCrLf, start);
        if (lineEnd < 0) return std::nullopt;
        start = lineEnd + kCrLf.size();
    }
    qsizetype end = FindText(table, kCrLf, start);
    if (end < 0) end = table.size();
    return table.mid(start, end - start);
}

QString TableCell(const QString& table, qint64 row, qint64 column) {
    // Column 0 yields the whole row undecoded, through ListItem.
    if (column < 0) return QString();
    const std::optional<QString> cells = TableRow(table, row);
    return cells ? ListItem(*cells, column) : QString();
}

QString SetTableCell(const QString& table, qint64 row, qint64 column, const QString& value) {
    if (row < 0 || column < 0) return table;
    if (row == 0) return value;
    // An empty table starts with no rows, not one empty row, so setting row 1 of "" gives just the
    // new row.
    QStringList rows = table.isEmpty() ? QStringList() : table.split(kCrLf);
    // Missing rows are added empty, so a row far past the end pads the table with blank lines.
    while (rows.size() < row)
        rows.append(QString());
    QString& cells = rows[qsizetype(row - 1)];
    cells = SetListItem(cells, column, value);
    return rows.join(kCrLf);
}

std::vector<QStringView> TableRowViews(QStringView table) {
    std::vector<QStringView> rows;
    if (table.isEmpty()) return rows;
    for (qsizetype start = 0;;) {
        const qsizetype end = FindText(table, kCrLf, start);
        // The views point into table, which must outlive them; an empty table has no rows.
        rows.push_back(table.sliced(start, (end < 0 ? table.size() : end) - start));
        if (end < 0) break;
        start = end + kCrLf.size();
    }
    return rows;
}

QStringList TableRows(const QString& table) {
    QStringList rows;
    for (QStringView row : TableRowViews(table))
        rows.append(row.toString());
    return rows;
}

QStringList ColumnItems(const QString& table, qint64 column) {
    QStringList out;
    if (column < 0 || table.isEmpty()) return out;
    const QStringView view(table);
    std::vector<qsizetype> seps;
    qsizetype start = 0;
    while (true) {
        qsizetype end = FindText(view, kCrLf, start);
        const bool last = end < 0;
        if (last) end = view.size();
        const QStringView row = view.sliced(start, end - start);
        ListSeparators(row, seps);
        // Column 0 gives every item of every row, one row after another; any other column gives
        // one item per row.
        if (column == 0) {
            const qsizetype count = ListItemCount(row, qsizetype(seps.size()));
            for (qsizetype i = 1; i <= count; ++i)
                out.append(DecodeItem(RawListItemView(row, seps, i).toString()));
        } else {
            out.append(DecodeItem(RawListItemView(row, seps, column).toString()));
        }
        if (last) break;
        start = end + kCrLf.size();
    }
    return out;
}

namespace {
// Appends an item in the list escape form; one that needs no escapes is copied as it is.
void AppendEscaped(QString& out, QStringView item) {
    // Copies the view directly when nothing needs escaping, so no temporary string is built.
    if (FirstToEscape(item) < item.size())
        out.append(EscapeListItem(item.toString()));
    else
        out.append(item);
}
} // namespace

QString CutIntoList(const QString& text, const QString& separator) {
    // An empty separator makes the whole text one escaped item.
    if (separator.isEmpty()) return EscapeListItem(text);
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (true) {
        // Each separator becomes ","; existing separators inside pieces are escaped. Example with
        // ";": "a;b" gives "a,b", "a,b" gives "a{**}b", and "a;" gives "a," with an empty last
        // item.
        const qsizetype at = FindText(text, separator, start);
        const qsizetype end = at < 0 ? text.size() : at;
        AppendEscaped(out, QStringView(text).sliced(start, end - start));
        if (at < 0) break;
        out.append(u',');
        start = at + separator.size();
    }
    return out;
}

QString JoinListItems(const QString& list, const std::vector<qsizetype>& separators,
                      const QString& separator) {
    // Item by item as ListItems cuts and decodes them, without a text for each.
    if (list.isEmpty()) return QString();
    QString out;
    // separators must be the positions ListSeparators gives for list. Each one-character separator
    // is replaced by the joining text, which sets the reserve.
    out.reserve(list.size() +
                qsizetype(separators.size()) * qMax<qsizetype>(separator.size() - 1, 0));
    qsizetype start = 0;
    for (size_t i = 0; i <= separators.size(); ++i) {
        const qsizetype end = i < separators.size() ? separators[i] : list.size();
        if (i > 0) out.append(separator);
        const QStringView item = QStringView(list).sliced(start, end - start);
        if (item.contains(u'{'))
            out.append(DecodeItem(item.toString()));
        else
            out.append(item);
        // Skips the one-character separator that ended this item.
        start = end + 1;
    }
    return out;
}

QString JoinAsList(const QStringList& items) {
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) out.append(u',');
        // Each item is escaped, so ListItems reads back the same texts.
        out.append(EscapeListItem(items[i]));
    }
    return out;
}

namespace {
// The end of the line that runs on at `from`: its CR LF, else the end of the value.
qsizetype LineEnd(QStringView dictionary, qsizetype from) {
    const qsizetype end = FindText(dictionary, kCrLf, from);
    return end < 0 ? dictionary.size() : end;
}
} // namespace

bool KeyAt(QStringView dictionary, qsizetype start, QStringView key) {
    // The key must be followed directly by "=", with letter case ignored; the size test keeps the
    // "=" inside the view. Example: "Ab=1" at 0 matches the key "ab".
    return dictionary.size() - start > key.size() && dictionary[start + key.size()] == u'=' &&
           dictionary.sliced(start, key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

DictionaryLine FindDictionaryLine(QStringView dictionary, QStringView key) {
    qsizetype start = 0;
    while (start <= dictionary.size()) {
        const qsizetype end = LineEnd(dictionary, start);
        // The view is cut at the line end, so the "=" must lie on the same line; the first
        // matching line wins, and its end excludes the CR LF.
        if (KeyAt(dictionary.first(end), start, key)) return {start, end};
        if (end >= dictionary.size()) break;
        start = end + kCrLf.size();
    }
    return {};
}

std::optional<QString> DictionaryValueAt(QStringView dictionary, DictionaryLine line,
                                         qsizetype keySize) {
    if (!line.Found()) return std::nullopt;
    // keySize must be the length of the key the line was found with; the value runs from after "="
    // to the line end.
    const qsizetype valueStart = line.start + keySize + 1;
    return UnescapeDictionaryValue(dictionary.sliced(valueStart, line.end - valueStart).toString());
}

DictionaryLine WriteDictionaryEntry(QString& dictionary, DictionaryLine line, QStringView key,
                                    const QString& value) {
    const QString escaped = EscapeDictionaryValue(value);
    const qsizetype length = key.size() + 1 + escaped.size();
    qsizetype start = line.start;
    // A replaced line is rewritten in place. Example: in "a=1\r\nb=2" (8 characters), setting a to
    // "10" makes a line of 4 for one of 3, so the size becomes 9 and the tail shifts right by one.
    if (line.Found()) {
        // The text after the line moves to where the new line ends.
        const qsizetype old = dictionary.size();
        const qsizetype size = old - (line.end - line.start) + length;
        if (size > old) {
            dictionary.resize(size);
            char16_t* const data = reinterpret_cast<char16_t*>(dictionary.data());
            // The regions overlap and move right, so the copy runs backward; when the text
            // shrinks, a forward copy followed by truncation is used instead.
            std::copy_backward(data + line.end, data + old, data + size);
        } else if (size < old) {
            char16_t* const data = reinterpret_cast<char16_t*>(dictionary.data());
            std::copy(data + line.end, data + old, data + start + length);
            dictionary.truncate(size);
        }
    } else {
        // A new line goes at the end, after a CR LF when the text is not empty and does not
        // already end in one.
        const bool separate = !dictionary.isEmpty() && !dictionary.endsWith(kCrLf);
        start = dictionary.size() + (separate ? kCrLf.size() : 0);
        dictionary.resize(start + length);
        if (separate) {
            dictionary[start - 2] = u'\r';
            dictionary[start - 1] = u'\n';
        }
    }
    char16_t* const out = reinterpret_cast<char16_t*>(dictionary.data()) + start;
    // The key is written as given, so a replaced line takes the new spelling of its key.
    std::copy_n(key.utf16(), key.size(), out);
    out[key.size()] = u'=';
    std::copy_n(escaped.utf16(), escaped.size(), out + key.size() + 1);
    return {start, start + length};
}

// Mirrors WriteDictionaryEntry's size arithmetic, so a caller can check the length before writing;
// qint64 leaves room for sums past qsizetype's range.
qint64 WrittenDictionaryLength(QStringView dictionary, DictionaryLine line, QStringView key,
                               QStringView value) {
    const qint64 length = key.size() + 1 + EscapedDictionaryLength(value);
    if (line.Found()) return dictionary.size() - (line.end - line.start) + length;
    if (dictionary.isEmpty()) return length;
    return dictionary.size() + (dictionary.endsWith(kCrLf) ? 0 : kCrLf.size()) + length;
}

std::optional<QString> DictionaryGet(const QString& dictionary, const QString& key) {
    return DictionaryValueAt(dictionary, FindDictionaryLine(dictionary, key), key.size());
}

QString DictionarySet(const QString& dictionary, const QString& key, const QString& value) {
    QString out = dictionary;
    WriteDictionaryEntry(out, FindDictionaryLine(dictionary, key), key, value);
    return out;
}

qint64 DictionarySetLength(const QString& dictionary, const QString& key, const QString& value) {
    return WrittenDictionaryLength(dictionary, FindDictionaryLine(dictionary, key), key, value);
}

QString DictionaryWithout(const QString& dictionary, const QString& key) {
    QString out;
    const QStringView view(dictionary);
    qsizetype start = 0;
    while (start <= view.size()) {
        qsizetype end = FindText(view, kCrLf, start);
        if (end < 0) end = view.size();
        const QStringView line = view.sliced(start, end - start);
        const qsizetype eq = line.indexOf(u'=');
        // Every line whose key matches, ignoring case, is dropped, not just the first; lines
        // without "=", empty ones included, are dropped too.
        if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) != 0) {
            if (!out.isEmpty()) out.append(kCrLf);
            out.append(line);
        }
        start = end + kCrLf.size();
    }
    return out;
}

QString DictionaryKeys(const QString& dictionary) {
    QStringList keys;
    for (const QString& line : TableRows(dictionary)) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" gives an empty key, so the key list has one item per row.
        keys.append(eq < 0 ? QString() : line.left(eq));
    }
    return JoinAsList(keys);
}

quint32 DictionaryIndex::HashKey(QStringView key) {
    // The folded hash's low bits spread keys that differ in their last characters badly:
    // its bits are mixed before a slot is taken from them.
    quint64 h = FoldedHashOf(key);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    // The low 32 bits both pick the slot and are stored for the comparison in FindStart.
    return quint32(h);
}

void DictionaryIndex::Build(QStringView dictionary) {
    const size_t lines = size_t(dictionary.count(kCrLf)) + 1;
    size_t size = 16;
    // Slot counts are powers of two of at least 16 and at least twice the line count, because
    // slots are chosen by masking. Example: 20 lines give 16 → 32 → 64.
    while (size < 2 * lines)
        size *= 2;
    // A table much larger than this text needs is given back.
    if (slots_.capacity() > 4 * size) {
        slots_ = {};
        starts_ = {};
    }
    slots_.assign(size, Slot{});
    starts_.clear();
    starts_.reserve(lines);
    IndexLines(dictionary, 0);
}

qsizetype DictionaryIndex::FindStart(QStringView dictionary, QStringView key, quint32 hash) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        // Linear probing ends at the first empty slot; an entry number of 0 marks an empty slot,
        // and entry k names starts_[k-1].
        if (slot.entry == 0) return -1;
        if (slot.hash == hash) {
            const qsizetype start = starts_[slot.entry - 1];
            // Equal hashes are confirmed against the text itself, ignoring case.
            if (KeyAt(dictionary, start, key)) return start;
        }
    }
}

DictionaryLine DictionaryIndex::Find(QStringView dictionary, QStringView key) const {
    // Such a key may lie across the "=" a line is indexed by.
    if (key.contains(u'=')) return FindDictionaryLine(dictionary, key);
    const qsizetype start = FindStart(dictionary, key, HashKey(key));
    if (start < 0) return {};
    // A line found through the index is the first line with that key; its end is searched from
    // after the "=".
    return {start, LineEnd(dictionary, start + key.size() + 1)};
}

void DictionaryIndex::Written(QStringView dictionary, DictionaryLine before, DictionaryLine after) {
    if (before.Found()) {
        // A line replaced keeps its key (in another spelling, perhaps): the lines after it
        // move by the change of its length.
        const qsizetype moved = (after.end - after.start) - (before.end - before.start);
        // starts_ is ascending, since IndexLines walks forward and only appends, which lets
        // upper_bound find the first line after the replaced one. Example: a line one character
        // longer moves each later start by +1.
        if (moved != 0)
            for (auto it = std::upper_bound(starts_.begin(), starts_.end(), before.start);
                 it != starts_.end(); ++it)
                *it += moved;
        return;
    }
    // A line appended: the lines before it stay (its key may hold a line break, which makes
    // it more than one line).
    IndexLines(dictionary, after.start);
}

void DictionaryIndex::IndexLines(QStringView dictionary, qsizetype from) {
    for (qsizetype start = from;;) {
        const qsizetype end = LineEnd(dictionary, start);
        const qsizetype eq = dictionary.sliced(start, end - start).indexOf(u'=');
        if (eq >= 0) {
            const QStringView key = dictionary.sliced(start, eq);
            const quint32 hash = HashKey(key);
            // Only the first line of a key is found.
            if (FindStart(dictionary, key, hash) < 0) {
                // The table grows before the entry is added, so at most half the slots are ever
                // taken and probing always meets an empty one.
                if (2 * (starts_.size() + 1) > slots_.size()) Grow();
                starts_.push_back(start);
                Place(hash, quint32(starts_.size()));
            }
        }
        if (end >= dictionary.size()) break;
        start = end + kCrLf.size();
    }
}

void DictionaryIndex::Place(quint32 hash, quint32 entry) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    // Walks forward from the hashed slot to the first empty one, wrapping through the mask.
    while (slots_[i].entry != 0)
        i = (i + 1) & mask;
    slots_[i] = Slot{hash, entry};
}

void DictionaryIndex::Grow() {
    // Doubles the slot count, with 16 as the least, and reinserts each entry by its stored hash;
    // starts_ stays as it is, since entries are indexes into it.
    std::vector<Slot> old(std::max<size_t>(16, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.entry != 0) Place(slot.hash, slot.entry);
}

} // namespace kvs
