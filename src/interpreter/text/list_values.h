// Lists as text: the comma lists written in phrases, and the array, table and dictionary
// values a variable holds in one text. Every rule about list separators, list items and
// their escape forms lives here; nothing is evaluated (the interpreter's wrappers evaluate
// the pieces where a list is written in a script).
//
// - A comma list in a phrase is cut at "," outside （）「」［］. "、" separates only where
//   the rest of the text holds no ",", and "，" only where it holds neither.
// - Positional arguments count "、" and "，" as ",", brackets protecting.
// - A list value (an array) counts "," "、" and "，" alike, inside brackets too. Items
//   written through an index are kept in the list escape form; writing an item turns the
//   other separators into ",".
// - A table value is rows separated by CR LF, each row a list value.
// - A dictionary value is lines key=value separated by CR LF, keys without regard to case,
//   values in the dictionary escape form.
//
// Item, row and column numbers count from 1; 0 stands for the whole value (or row).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <optional>
#include <vector>

namespace kvs {

// The three kinds of list separator.
inline bool IsListSeparator(QChar c) {
    return c == u',' || c == u'、' || c == u'，';
}

// ---- Comma lists in phrases

// The next list separator after start outside （「［: ","; with allKinds, when the rest
// holds no ",", the next "、", and when it holds none either, the next "，". -1 if none.
qsizetype FindNextSeparator(QStringView text, qsizetype start, bool allKinds);
// The raw pieces of a comma list, cut where FindNextSeparator cuts (no evaluation, no
// decoding, no trimming). A text without separator is one piece.
QStringList SplitListRaw(const QString& text);
// The raw pieces of a function's argument text: an enclosing （） removed, then cut as a
// comma list.
QStringList SplitCallArgumentsRaw(const QString& text);
// The raw pieces of positional arguments: "、" and "，" become "," (in the pieces too),
// then the text is cut at every "," outside brackets.
QStringList SplitPositionalArguments(const QString& text);

// ---- Escape forms

// The list escape form of an item ("{" "}" "、" "," "，" CR LF) and its decoding.
QString EscapeListItem(const QString& text);
QString UnescapeListItem(const QString& text);
// An item decoded as reading a list does it: numeric items are never decoded.
QString DecodeItem(const QString& item);
// The dictionary escape form of a value ("{" "}" CR LF) and its decoding.
QString EscapeDictionaryValue(const QString& text);
QString UnescapeDictionaryValue(const QString& text);

// ---- List values (arrays)

// The value with "、" and "，" turned into "," (shared, not copied, when it holds none).
QString NormaliseSeparators(const QString& value);
// Positions of the separators of a list value, ascending.
std::vector<qsizetype> ListSeparators(QStringView value);
// The same into `positions`, which is emptied first (its storage is kept).
void ListSeparators(QStringView value, std::vector<qsizetype>& positions);
// The number of items of a list value with that many separators: an empty value has none.
inline qsizetype ListItemCount(QStringView value, qsizetype separators) {
    return value.isEmpty() ? 0 : separators + 1;
}
// Item n (1-based) of a list value given its separator positions, raw (not decoded); empty
// when n is below 1 or past the end.
inline QStringView RawListItemView(QStringView value, const std::vector<qsizetype>& separators,
                                   qint64 n) {
    const qsizetype count = ListItemCount(value, qsizetype(separators.size()));
    if (n < 1 || n > count) return QStringView();
    const qsizetype start = n == 1 ? 0 : separators[size_t(n - 2)] + 1;
    const qsizetype end =
        size_t(n - 1) < separators.size() ? separators[size_t(n - 1)] : value.size();
    return value.sliced(start, end - start);
}
inline QString RawListItem(const QString& value, const std::vector<qsizetype>& separators,
                           qint64 n) {
    return RawListItemView(value, separators, n).toString();
}
// The raw items of a whole list value; an empty value has none.
QStringList RawListItems(const QString& value);
// The items of a whole list value, decoded as ListItem decodes them; an empty value has none.
QStringList ListItems(const QString& value);
// Item n of a list value, decoded; 0 gives the whole value; empty past the end or below 0.
QString ListItem(const QString& value, qint64 n);
// The list value with item n written: 0 replaces the whole value; a larger n stores the
// item in the list escape form in place of item n, and a list shorter than n grows with
// empty items up to it. A negative n changes nothing.
QString SetListItem(const QString& list, qint64 n, const QString& value);
// The same for an item already in the escape form, n 1 or more; the other separators of
// the list become ",".
QString SetRawListItem(const QString& list, qint64 n, QStringView item);
// Writes an already escaped item n past the last of `count` items of a list value that
// holds only ",": the empty items up to it and the item are appended in place. Gives the
// number of separators added, which stand together from the list's old end on.
qsizetype AppendListItem(QString& list, qsizetype count, qint64 n, QStringView item);
// Appends "," and the item to a list, growing its text once; the item must not lie within
// the list's text (growing may move it).
inline void AppendCommaAndItem(QString& list, QStringView item) {
    const qsizetype old = list.size();
    list.resize(old + 1 + item.size());
    char16_t* const out = reinterpret_cast<char16_t*>(list.data()) + old;
    out[0] = u',';
    std::copy_n(item.utf16(), item.size(), out + 1);
}

// ---- Table values

// Row n (1-based) of a table value; nullopt below 1 or past the last row (an empty table
// has one empty row).
std::optional<QString> TableRow(const QString& table, qint64 row);
// The cell at row and column: column 0 gives the whole row; row 0, a row or column past
// the end, or a negative one gives empty.
QString TableCell(const QString& table, qint64 row, qint64 column);
// The table value with a cell written: row 0 replaces the whole value; missing rows are
// added empty; in the row the column is written as SetListItem writes an item (column 0
// replaces the whole row). A negative row or column changes nothing.
QString SetTableCell(const QString& table, qint64 row, qint64 column, const QString& value);

// The rows of a table value cut at CR LF; an empty value has none.
QStringList TableRows(const QString& table);
// The same as views into the table (valid while it is).
std::vector<QStringView> TableRowViews(QStringView table);
// The elements of one column of a table value, decoded: column 0 every element of every
// row in order (an empty row has none); column n element n of every row, a row without it
// giving an empty element. Nothing for a negative column.
QStringList ColumnItems(const QString& table, qint64 column);

// ---- Cutting and joining as lists

// The text cut at every occurrence of the separator, each piece in the list escape form,
// as one list value. An empty separator cuts nothing.
QString CutIntoList(const QString& text, const QString& separator);
// The items of a list value (cut at its separators, as ListSeparators gives them) decoded and
// joined by the separator.
QString JoinListItems(const QString& list, const std::vector<qsizetype>& separators,
                      const QString& separator);
// The items joined as a list value, each in the list escape form.
QString JoinAsList(const QStringList& items);

// ---- Dictionary values

// Where the line of a key stands in a dictionary value: its start and its end (its CR LF,
// or the end of the value). start is -1 when no line has the key.
struct DictionaryLine {
    qsizetype start = -1;
    qsizetype end = -1;
    bool Found() const { return start >= 0; }
};

// Whether the text at `start` begins with the key followed by "=", the key compared without
// regard to case: a line of that key when `start` begins a line.
bool KeyAt(QStringView dictionary, qsizetype start, QStringView key);
// The line of the key: the first line that begins with it followed by "=", searched line by
// line.
DictionaryLine FindDictionaryLine(QStringView dictionary, QStringView key);
// The value of the line found for a key of keySize characters, decoded; nullopt when no
// line was found.
std::optional<QString> DictionaryValueAt(QStringView dictionary, DictionaryLine line,
                                         qsizetype keySize);
// Writes the entry into the dictionary in place, `line` being where the key's line was
// found in it: that line is replaced by the key (in its new spelling), "=" and the value in
// the escape form, the lines before and after staying as they are; with no line found the
// entry becomes a new last line. Gives where the written line stands.
DictionaryLine WriteDictionaryEntry(QString& dictionary, DictionaryLine line, QStringView key,
                                    const QString& value);
// The length of the text that write gives, found without making it.
qint64 WrittenDictionaryLength(QStringView dictionary, DictionaryLine line, QStringView key,
                               QStringView value);

// The value of the key's line, decoded; nullopt when no line has the key.
std::optional<QString> DictionaryGet(const QString& dictionary, const QString& key);
// Replaces an existing entry in place or appends a new last line. The key must not be
// empty (the interpreter reports that).
QString DictionarySet(const QString& dictionary, const QString& key, const QString& value);
// The length of the text DictionarySet would give, found without making it.
qint64 DictionarySetLength(const QString& dictionary, const QString& key, const QString& value);
// The lines that hold "=" and whose key (the text before the first "=") is not the key
// (compared without regard to case), joined by CR LF.
QString DictionaryWithout(const QString& dictionary, const QString& key);
// The key of every line (the text before its first "="; empty for a line without one), as
// a list value.
QString DictionaryKeys(const QString& dictionary);

// Where each key's line stands in one dictionary value, so that a key is found without
// reading the lines before it. A line is indexed by its key as the text before its first
// "=" (a key without "=" can only be found on such a line), the first line of each key
// only; lines without "=" are not indexed. Find gives what FindDictionaryLine gives; a key
// holding "=" is searched for line by line. The index describes one text: after a write of
// WriteDictionaryEntry it is kept up by Written, after any other change built anew.
class DictionaryIndex {
public:
    // Indexes the lines of the dictionary (what was indexed before is dropped).
    void Build(QStringView dictionary);
    // The line of the key in the indexed dictionary, as FindDictionaryLine finds it.
    DictionaryLine Find(QStringView dictionary, QStringView key) const;
    // Follows a write: `before` is the line WriteDictionaryEntry was given, `after` the
    // line it gave, `dictionary` the text it left.
    void Written(QStringView dictionary, DictionaryLine before, DictionaryLine after);
    // The number of lines indexed.
    qsizetype Count() const { return qsizetype(starts_.size()); }

private:
    // A slot of the table: the key's hash and its entry (1 + the index into starts_), 0
    // for a free slot.
    struct Slot {
        quint32 hash = 0;
        quint32 entry = 0;
    };
    static quint32 HashKey(QStringView key);
    // The start of the first indexed line of the key (which holds no "="), -1 when none.
    qsizetype FindStart(QStringView dictionary, QStringView key, quint32 hash) const;
    // Indexes the lines from `from` (the start of a line) to the end.
    void IndexLines(QStringView dictionary, qsizetype from);
    // Places an entry in the table, which has room for it.
    void Place(quint32 hash, quint32 entry);
    void Grow();

    std::vector<Slot> slots_;       // a power of two of them, at most half of them used
    std::vector<qsizetype> starts_; // the start of each indexed line, ascending
};

} // namespace kvs
