// Lists as text: separators of comma lists, escape forms, and the items, cells and entries
// of list, table and dictionary values, as one table of cases.
#include "text/list_values.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

enum class Op {
    NextSeparator,      // FindNextSeparator(text, n, m != 0) -> position
    SplitList,          // SplitListRaw(text)
    SplitCall,          // SplitCallArgumentsRaw(text)
    SplitPositional,    // SplitPositionalArguments(text)
    Escape,             // EscapeListItem(text), which must decode back to text
    Unescape,           // UnescapeListItem(text)
    Decode,             // DecodeItem(text)
    EscapeDictionary,   // EscapeDictionaryValue(text), which must decode back to text
    UnescapeDictionary, // UnescapeDictionaryValue(text)
    Items,              // RawListItems(text)
    DecodedItems,       // ListItems(text)
    Item,               // ListItem(text, n)
    SetItem,            // SetListItem(text, n, value)
    AppendItem,         // AppendListItem(text, its item count, n, value) in place
    Cell,               // TableCell(text, n, m)
    SetCell,            // SetTableCell(text, n, m, value)
    Entry,              // DictionaryGet(text, key): {} when missing
    SetEntry,           // DictionarySet(text, key, value), whose length DictionarySetLength gives
    Rows,               // TableRows(text)
    Column,             // ColumnItems(text, n)
    Cut,                // CutIntoList(text, value)
    Join,               // JoinListItems(text, value)
    WithoutEntry,       // DictionaryWithout(text, key)
    Keys,               // DictionaryKeys(text)
};

struct Case {
    Op op;
    QString text;
    qint64 n = 0;
    qint64 m = 0;
    QString key;
    QString value;
    QStringList expected;
};

const QString kTable = u"1,2\r\n3"_s; // rows of unequal length
const QString kDictionary = u"a=1\r\nB=2\r\nc=x{*n}y{[}\r\nk=a=b\r\nab=9"_s;
const QString kShort = u"a=1\r\nb=2\r\nc=3"_s;

// clang-format off
const Case kCases[] = {
    // Separators of a comma list: "," first; "、" only where the rest holds no ",", "，"
    // only where it holds neither.
    {Op::NextSeparator, u"a,b、c"_s, 0, 1, {}, {}, {u"1"_s}},
    {Op::NextSeparator, u"a、b，c"_s, 0, 1, {}, {}, {u"1"_s}},
    {Op::NextSeparator, u"a，b"_s, 0, 1, {}, {}, {u"1"_s}},
    {Op::NextSeparator, u"a、b,c"_s, 0, 1, {}, {}, {u"3"_s}},
    {Op::NextSeparator, u"a，b、c"_s, 0, 1, {}, {}, {u"3"_s}},
    {Op::NextSeparator, u"a、b"_s, 0, 0, {}, {}, {u"-1"_s}},
    {Op::NextSeparator, u"a，b,c"_s, 0, 0, {}, {}, {u"3"_s}},
    {Op::NextSeparator, u"「a,b」,c"_s, 0, 1, {}, {}, {u"5"_s}},
    {Op::NextSeparator, u"（a,b）、c"_s, 0, 1, {}, {}, {u"5"_s}},
    {Op::NextSeparator, u"［a、b］"_s, 0, 1, {}, {}, {u"-1"_s}},
    {Op::NextSeparator, u"a,b,c"_s, 2, 1, {}, {}, {u"3"_s}},
    {Op::NextSeparator, u"a,b、c"_s, 2, 1, {}, {}, {u"3"_s}},
    {Op::NextSeparator, u"abc"_s, 0, 1, {}, {}, {u"-1"_s}},

    {Op::SplitList, u"a,b,c"_s, 0, 0, {}, {}, {u"a"_s, u"b"_s, u"c"_s}},
    {Op::SplitList, u"a、b、c"_s, 0, 0, {}, {}, {u"a"_s, u"b"_s, u"c"_s}},
    {Op::SplitList, u"a，b"_s, 0, 0, {}, {}, {u"a"_s, u"b"_s}},
    // The rest after "a" holds a ",": the "、" before it is no separator; after the ","
    // the rest holds none, so its "、" separates.
    {Op::SplitList, u"a、b,c"_s, 0, 0, {}, {}, {u"a、b"_s, u"c"_s}},
    {Op::SplitList, u"a,b、c"_s, 0, 0, {}, {}, {u"a"_s, u"b"_s, u"c"_s}},
    {Op::SplitList, u"a，b、c"_s, 0, 0, {}, {}, {u"a，b"_s, u"c"_s}},
    // Empty items, one item, no trimming.
    {Op::SplitList, u"a,,b"_s, 0, 0, {}, {}, {u"a"_s, QString(), u"b"_s}},
    {Op::SplitList, u"x"_s, 0, 0, {}, {}, {u"x"_s}},
    {Op::SplitList, QString(), 0, 0, {}, {}, {QString()}},
    {Op::SplitList, u" a , b"_s, 0, 0, {}, {}, {u" a "_s, u" b"_s}},
    // Brackets and quotes protect; an unbalanced one protects nothing.
    {Op::SplitList, u"「a,b」,（1、2）"_s, 0, 0, {}, {}, {u"「a,b」"_s, u"（1、2）"_s}},
    {Op::SplitList, u"「a、b」、［c、d］"_s, 0, 0, {}, {}, {u"「a、b」"_s, u"［c、d］"_s}},
    {Op::SplitList, u"「a,b"_s, 0, 0, {}, {}, {u"「a"_s, u"b"_s}},

    {Op::SplitCall, u"（a,b）"_s, 0, 0, {}, {}, {u"a"_s, u"b"_s}},
    {Op::SplitCall, u"a,（b,c）"_s, 0, 0, {}, {}, {u"a"_s, u"（b,c）"_s}},

    // Positional arguments count every kind as "," (inside quotes too), brackets protecting.
    {Op::SplitPositional, u"a、b,c"_s, 0, 0, {}, {}, {u"a"_s, u"b"_s, u"c"_s}},
    {Op::SplitPositional, u"「x、y」，（1,2）"_s, 0, 0, {}, {}, {u"「x,y」"_s, u"（1,2）"_s}},

    // The list escape form.
    {Op::Escape, u"plain"_s, 0, 0, {}, {}, {u"plain"_s}},
    {Op::Escape, QString(), 0, 0, {}, {}, {QString()}},
    {Op::Escape, u"{a,b}"_s, 0, 0, {}, {}, {u"{[}a{**}b{]}"_s}},
    {Op::Escape, u"x、y，z"_s, 0, 0, {}, {}, {u"x{//}y{*/}z"_s}},
    {Op::Escape, u"a\r\nb"_s, 0, 0, {}, {}, {u"a{*n}b"_s}},
    // Only CR LF is a line break; a lone CR or LF stays.
    {Op::Escape, u"a\rb\nc"_s, 0, 0, {}, {}, {u"a\rb\nc"_s}},
    // Text that looks like a code is itself escaped.
    {Op::Escape, u"{**}"_s, 0, 0, {}, {}, {u"{[}**{]}"_s}},
    {Op::Escape, u"{[}"_s, 0, 0, {}, {}, {u"{[}[{]}"_s}},
    {Op::Escape, u"}{"_s, 0, 0, {}, {}, {u"{]}{[}"_s}},
    {Op::Escape, u"{*n}\r\n"_s, 0, 0, {}, {}, {u"{[}*n{]}{*n}"_s}},
    {Op::Escape, u"、、,,，，"_s, 0, 0, {}, {}, {u"{//}{//}{**}{**}{*/}{*/}"_s}},
    {Op::Escape, u"{//}{**}{*/}"_s, 0, 0, {}, {}, {u"{[}//{]}{[}**{]}{[}*/{]}"_s}},
    {Op::Escape, u"\r\n\r\n"_s, 0, 0, {}, {}, {u"{*n}{*n}"_s}},
    {Op::Escape, u"{{}}"_s, 0, 0, {}, {}, {u"{[}{[}{]}{]}"_s}},
    {Op::Unescape, u"a{**}b{//}c{*/}d{*n}e{[}{]}"_s, 0, 0, {}, {}, {u"a,b、c，d\r\ne{}"_s}},
    // Braces that are no code stay.
    {Op::Unescape, u"{x}{"_s, 0, 0, {}, {}, {u"{x}{"_s}},
    {Op::Decode, u"a{**}b"_s, 0, 0, {}, {}, {u"a,b"_s}},
    {Op::Decode, u"12"_s, 0, 0, {}, {}, {u"12"_s}},

    // The dictionary escape form: braces and line breaks only.
    {Op::EscapeDictionary, u"{a,b}\r\n、"_s, 0, 0, {}, {}, {u"{[}a,b{]}{*n}、"_s}},
    {Op::EscapeDictionary, u"{*n}"_s, 0, 0, {}, {}, {u"{[}*n{]}"_s}},
    {Op::EscapeDictionary, u"}}\r\n{"_s, 0, 0, {}, {}, {u"{]}{]}{*n}{[}"_s}},
    {Op::EscapeDictionary, u"a=b"_s, 0, 0, {}, {}, {u"a=b"_s}},
    {Op::EscapeDictionary, u"a\rb\r"_s, 0, 0, {}, {}, {u"a\rb\r"_s}},
    {Op::EscapeDictionary, u"x\r\r\ny{"_s, 0, 0, {}, {}, {u"x\r{*n}y{[}"_s}},
    // The list codes are not dictionary codes.
    {Op::UnescapeDictionary, u"{**}{//}"_s, 0, 0, {}, {}, {u"{**}{//}"_s}},

    // The items of a list value: every kind separates, brackets do not protect, items stay
    // escaped (ListItems decodes them); an empty value has none.
    {Op::Items, u"a、b，c,d"_s, 0, 0, {}, {}, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
    {Op::Items, u"「a,b」,,x{**}y"_s, 0, 0, {}, {}, {u"「a"_s, u"b」"_s, QString(), u"x{**}y"_s}},
    {Op::Items, QString(), 0, 0, {}, {}, {}},
    {Op::DecodedItems, u"（a,b）、x{**}y，12"_s, 0, 0, {}, {}, {u"（a"_s, u"b）"_s, u"x,y"_s, u"12"_s}},

    // Reading an item: 0 the whole value, past the end or below 0 empty, decoded.
    {Op::Item, u"a,b"_s, 1, 0, {}, {}, {u"a"_s}},
    {Op::Item, u"a,b"_s, 2, 0, {}, {}, {u"b"_s}},
    {Op::Item, u"a,b"_s, 3, 0, {}, {}, {QString()}},
    {Op::Item, u"a,b"_s, 0, 0, {}, {}, {u"a,b"_s}},
    {Op::Item, u"a,b"_s, -1, 0, {}, {}, {QString()}},
    {Op::Item, u"a、b，c"_s, 3, 0, {}, {}, {u"c"_s}},
    {Op::Item, u"「a,b」"_s, 1, 0, {}, {}, {u"「a"_s}},
    {Op::Item, u"x{**}y,z"_s, 1, 0, {}, {}, {u"x,y"_s}},
    {Op::Item, u"a,,c"_s, 2, 0, {}, {}, {QString()}},
    {Op::Item, QString(), 1, 0, {}, {}, {QString()}},

    // Writing an item: escaped, the list growing with empty items; 0 writes the whole value
    // as it is; writing turns the other separators into ",".
    {Op::SetItem, u"a,b"_s, 4, 0, {}, u"x"_s, {u"a,b,,x"_s}},
    {Op::SetItem, u"a,b"_s, 1, 0, {}, u"x,y"_s, {u"x{**}y,b"_s}},
    {Op::SetItem, u"a,b"_s, 0, 0, {}, u"x,y"_s, {u"x,y"_s}},
    {Op::SetItem, u"a,b,c"_s, 2, 0, {}, QString(), {u"a,,c"_s}},
    {Op::SetItem, u"a"_s, 2, 0, {}, QString(), {u"a,"_s}},
    {Op::SetItem, QString(), 1, 0, {}, u"x"_s, {u"x"_s}},
    {Op::SetItem, QString(), 3, 0, {}, u"x"_s, {u",,x"_s}},
    {Op::SetItem, u"a、b，c"_s, 2, 0, {}, u"y"_s, {u"a,y,c"_s}},
    {Op::SetItem, u"a,b"_s, -1, 0, {}, u"x"_s, {u"a,b"_s}},
    {Op::AppendItem, u"a,b"_s, 4, 0, {}, u"x"_s, {u"a,b,,x"_s}},
    {Op::AppendItem, u"a"_s, 2, 0, {}, u"x"_s, {u"a,x"_s}},
    {Op::AppendItem, QString(), 2, 0, {}, u"x"_s, {u",x"_s}},

    // Table cells: row first; column 0 the whole row; a short row or a missing row gives
    // empty; row 0 gives empty.
    {Op::Cell, kTable, 1, 2, {}, {}, {u"2"_s}},
    {Op::Cell, kTable, 2, 1, {}, {}, {u"3"_s}},
    {Op::Cell, kTable, 2, 2, {}, {}, {QString()}},
    {Op::Cell, kTable, 3, 1, {}, {}, {QString()}},
    {Op::Cell, kTable, 1, 0, {}, {}, {u"1,2"_s}},
    {Op::Cell, kTable, 0, 1, {}, {}, {QString()}},
    {Op::Cell, kTable, 1, -1, {}, {}, {QString()}},
    {Op::Cell, u"a{**}b,c\r\nd"_s, 1, 1, {}, {}, {u"a,b"_s}},
    {Op::Cell, u"\r\nx"_s, 2, 1, {}, {}, {u"x"_s}},

    // Writing a cell: missing rows and cells are added empty; row 0 writes the whole value,
    // column 0 the whole row, both as they are.
    {Op::SetCell, kTable, 2, 3, {}, u"x"_s, {u"1,2\r\n3,,x"_s}},
    {Op::SetCell, kTable, 4, 1, {}, u"y"_s, {u"1,2\r\n3\r\n\r\ny"_s}},
    {Op::SetCell, kTable, 1, 1, {}, u"p\r\nq"_s, {u"p{*n}q,2\r\n3"_s}},
    {Op::SetCell, kTable, 1, 0, {}, u"a,b"_s, {u"a,b\r\n3"_s}},
    {Op::SetCell, kTable, 0, 5, {}, u"whole"_s, {u"whole"_s}},
    {Op::SetCell, QString(), 2, 2, {}, u"v"_s, {u"\r\n,v"_s}},
    {Op::SetCell, kTable, 1, -1, {}, u"v"_s, {kTable}},

    // Dictionary entries: keys without regard to case, whole keys only, values decoded.
    {Op::Entry, kDictionary, 0, 0, u"a"_s, {}, {u"1"_s}},
    {Op::Entry, kDictionary, 0, 0, u"b"_s, {}, {u"2"_s}},
    {Op::Entry, kDictionary, 0, 0, u"B"_s, {}, {u"2"_s}},
    {Op::Entry, kDictionary, 0, 0, u"c"_s, {}, {u"x\r\ny{"_s}},
    {Op::Entry, kDictionary, 0, 0, u"k"_s, {}, {u"a=b"_s}},
    {Op::Entry, kDictionary, 0, 0, u"ab"_s, {}, {u"9"_s}},
    {Op::Entry, kDictionary, 0, 0, u"d"_s, {}, {}},
    {Op::Entry, kDictionary, 0, 0, u"a=1"_s, {}, {}},
    {Op::Entry, QString(), 0, 0, u"a"_s, {}, {}},
    {Op::Entry, u"e=\r\nf=1"_s, 0, 0, u"e"_s, {}, {QString()}},

    // Writing an entry: replaced in place (in the key's new spelling), else appended.
    {Op::SetEntry, kShort, 0, 0, u"b"_s, u"9"_s, {u"a=1\r\nb=9\r\nc=3"_s}},
    {Op::SetEntry, kShort, 0, 0, u"a"_s, u"0"_s, {u"a=0\r\nb=2\r\nc=3"_s}},
    {Op::SetEntry, kShort, 0, 0, u"c"_s, QString(), {u"a=1\r\nb=2\r\nc="_s}},
    {Op::SetEntry, kShort, 0, 0, u"B"_s, u"7"_s, {u"a=1\r\nB=7\r\nc=3"_s}},
    {Op::SetEntry, kShort, 0, 0, u"d"_s, u"4"_s, {u"a=1\r\nb=2\r\nc=3\r\nd=4"_s}},
    {Op::SetEntry, u"a=1\r\n"_s, 0, 0, u"d"_s, u"4"_s, {u"a=1\r\nd=4"_s}},
    {Op::SetEntry, QString(), 0, 0, u"k"_s, u"v"_s, {u"k=v"_s}},
    {Op::SetEntry, QString(), 0, 0, u"k"_s, u"x{y}\r\nz"_s, {u"k=x{[}y{]}{*n}z"_s}},
    {Op::SetEntry, u"ab=1"_s, 0, 0, u"AB"_s, u"}\r{"_s, {u"AB={]}\r{[}"_s}},
    // A key that only begins like another one is a new key.
    {Op::SetEntry, u"ab=1"_s, 0, 0, u"a"_s, u"2"_s, {u"ab=1\r\na=2"_s}},

    // Rows of a table value; a trailing line break leaves an empty last row.
    {Op::Rows, kTable, 0, 0, {}, {}, {u"1,2"_s, u"3"_s}},
    {Op::Rows, u"a\r\n"_s, 0, 0, {}, {}, {u"a"_s, QString()}},
    {Op::Rows, QString(), 0, 0, {}, {}, {}},
    // Columns: 0 every element in reading order (an empty row has none), n element n of
    // every row decoded, a short row giving empty; a negative column nothing.
    {Op::Column, u"1、2\r\n\r\nx{**}y"_s, 0, 0, {}, {}, {u"1"_s, u"2"_s, u"x,y"_s}},
    {Op::Column, u"1,2\r\n3\r\n{[}，5"_s, 2, 0, {}, {}, {u"2"_s, QString(), u"5"_s}},
    {Op::Column, kTable, 99999999999, 0, {}, {}, {QString(), QString()}},
    {Op::Column, kTable, -1, 0, {}, {}, {}},
    {Op::Column, QString(), 1, 0, {}, {}, {}},
    // Cutting at a separator: every piece escaped; an empty separator cuts nothing.
    {Op::Cut, u"a,b c"_s, 0, 0, {}, u" "_s, {u"a{**}b,c"_s}},
    {Op::Cut, u"x::y::"_s, 0, 0, {}, u"::"_s, {u"x,y,"_s}},
    {Op::Cut, u"p\r\nq{、}"_s, 0, 0, {}, u"\r\n"_s, {u"p,q{[}{//}{]}"_s}},
    {Op::Cut, u"a,b"_s, 0, 0, {}, QString(), {u"a{**}b"_s}},
    {Op::Cut, QString(), 0, 0, {}, u","_s, {QString()}},
    // Joining: items decoded, every kind of separator between them.
    {Op::Join, u"a{**}b、c，d"_s, 0, 0, {}, u"/"_s, {u"a,b/c/d"_s}},
    {Op::Join, QString(), 0, 0, {}, u"/"_s, {QString()}},
    // Removing a key: lines without "=" go too; other keys keep their order.
    {Op::WithoutEntry, u"a=1\r\nnoeq\r\nB=2\r\nb=3\r\nc=4"_s, 0, 0, u"b"_s, {}, {u"a=1\r\nc=4"_s}},
    {Op::WithoutEntry, u"noeq\r\na=1\r\n"_s, 0, 0, u"zz"_s, {}, {u"a=1"_s}},
    {Op::WithoutEntry, u"k=a=b"_s, 0, 0, u"k=a"_s, {}, {u"k=a=b"_s}},
    // Keys: the text before the first "=", escaped; a line without one gives empty.
    {Op::Keys, u"a=1\r\nx,y=2\r\nnoeq\r\nc==3"_s, 0, 0, {}, {}, {u"a,x{**}y,,c"_s}},
    {Op::Keys, QString(), 0, 0, {}, {}, {QString()}},
};
// clang-format on

QStringList Outcome(const Case& c) {
    switch (c.op) {
    case Op::NextSeparator:
        return {QString::number(FindNextSeparator(c.text, c.n, c.m != 0))};
    case Op::SplitList:
        return SplitListRaw(c.text);
    case Op::SplitCall:
        return SplitCallArgumentsRaw(c.text);
    case Op::SplitPositional:
        return SplitPositionalArguments(c.text);
    case Op::Escape: {
        const QString escaped = EscapeListItem(c.text);
        EXPECT_FALSE(escaped.contains(u',') || escaped.contains(u'、') || escaped.contains(u'，') ||
                     escaped.contains(u"\r\n"_s));
        EXPECT_EQ(UnescapeListItem(escaped), c.text);
        return {escaped};
    }
    case Op::Unescape:
        return {UnescapeListItem(c.text)};
    case Op::Decode:
        return {DecodeItem(c.text)};
    case Op::EscapeDictionary: {
        const QString escaped = EscapeDictionaryValue(c.text);
        EXPECT_EQ(UnescapeDictionaryValue(escaped), c.text);
        return {escaped};
    }
    case Op::UnescapeDictionary:
        return {UnescapeDictionaryValue(c.text)};
    case Op::Items:
        return RawListItems(c.text);
    case Op::DecodedItems:
        return ListItems(c.text);
    case Op::Item:
        return {ListItem(c.text, c.n)};
    case Op::SetItem:
        return {SetListItem(c.text, c.n, c.value)};
    case Op::AppendItem: {
        // The separators it reports are those the grown value has past its old end.
        QString list = c.text;
        const std::vector<qsizetype> before = ListSeparators(list);
        const qsizetype end = list.size();
        const qsizetype added = AppendListItem(list, ListItemCount(list, qsizetype(before.size())),
                                               c.n, EscapeListItem(c.value));
        std::vector<qsizetype> all = before;
        for (qsizetype k = 0; k < added; ++k)
            all.push_back(end + k);
        EXPECT_EQ(all, ListSeparators(list));
        return {list};
    }
    case Op::Cell:
        return {TableCell(c.text, c.n, c.m)};
    case Op::SetCell:
        return {SetTableCell(c.text, c.n, c.m, c.value)};
    case Op::Entry: {
        const std::optional<QString> value = DictionaryGet(c.text, c.key);
        return value ? QStringList{*value} : QStringList();
    }
    case Op::SetEntry: {
        const QString dictionary = DictionarySet(c.text, c.key, c.value);
        EXPECT_EQ(DictionarySetLength(c.text, c.key, c.value), dictionary.size());
        return {dictionary};
    }
    case Op::Rows:
        return TableRows(c.text);
    case Op::Column:
        return ColumnItems(c.text, c.n);
    case Op::Cut: {
        // The pieces read back are the text cut at the separator.
        const QString list = CutIntoList(c.text, c.value);
        if (!c.value.isEmpty()) {
            EXPECT_EQ(ListItems(list).join(c.value), c.text);
        }
        return {list};
    }
    case Op::Join:
        return {JoinListItems(c.text, ListSeparators(c.text), c.value)};
    case Op::WithoutEntry:
        return {DictionaryWithout(c.text, c.key)};
    case Op::Keys:
        return {DictionaryKeys(c.text)};
    }
    return {};
}

TEST(ListValues, TableOfCases) {
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.text.toStdString() +
                     " n=" + std::to_string(c.n) + " m=" + std::to_string(c.m) +
                     " key=" + c.key.toStdString() + " value=" + c.value.toStdString());
        EXPECT_EQ(Outcome(c), c.expected);
    }
}

TEST(ListValues, AppendingAPartOfTheListItselfReadsItBeforeTheListGrows) {
    // Growing may move the list: an item that views the list must not be read from where
    // the list was.
    for (const qsizetype length : {1, 2, 40}) {
        QString list(length, u'a');
        list.squeeze();
        const QString expected = list + u',' + list;
        AppendListItem(list, 1, 2, QStringView(list));
        EXPECT_EQ(list, expected);
    }
}

// ---- Dictionaries through an index

std::string Shown(const QString& text) {
    return ::testing::PrintToString(text);
}

// The index finds the line the line-by-line search finds, or none where it finds none.
void ExpectSameLine(const DictionaryIndex& index, const QString& dictionary, const QString& key) {
    const DictionaryLine plain = FindDictionaryLine(dictionary, key);
    const DictionaryLine indexed = index.Find(dictionary, key);
    EXPECT_EQ(indexed.start, plain.start) << "key " << Shown(key) << " in " << Shown(dictionary);
    EXPECT_EQ(indexed.end, plain.end) << "key " << Shown(key) << " in " << Shown(dictionary);
}

TEST(DictionaryIndex, FindsTheLineOfAKeyAsTheLineByLineSearchDoes) {
    struct Case {
        QString text;
        QString key;
        std::optional<QString> value;
    };
    // clang-format off
    const Case cases[] = {
        {u"a=1\r\nB=2\r\nc=x{*n}y"_s, u"b"_s, u"2"_s},
        {u"a=1\r\nB=2\r\nc=x{*n}y"_s, u"C"_s, u"x\r\ny"_s},
        {u"a=1\r\nA=2"_s, u"A"_s, u"1"_s},             // the first line of a key
        {u"ab=1\r\na=2"_s, u"a"_s, u"2"_s},            // a key that begins another
        {u"ab=1\r\na=2"_s, u"AB"_s, u"1"_s},
        {u"ab=1"_s, u"a"_s, {}},
        {u"a=1"_s, u"ab"_s, {}},
        {u"k=a=b"_s, u"k"_s, u"a=b"_s},
        {u"k=a=b"_s, u"K=A"_s, u"b"_s},                // a key holding "="
        {u"k=1\r\nk=a=b"_s, u"k=a"_s, u"b"_s},
        {u"noeq\r\nk=1"_s, u"noeq"_s, {}},
        {u"noeq\r\n=x"_s, QString(), u"x"_s},           // the empty key
        {u"a=1\r\n"_s, u"a"_s, u"1"_s},
        {u"a=1\r\n"_s, QString(), {}},
        {QString(), u"a"_s, {}},
        {u"Ａ=1"_s, u"ａ"_s, u"1"_s},                   // full-width letters have case
        {u"Ａ=1"_s, u"A"_s, {}},                        // but are not half-width ones
        {u"ｶ=1"_s, u"カ"_s, {}},
        {u"é=1\r\nÉ=2"_s, u"É"_s, u"1"_s},
        {u"Straße=1"_s, u"STRASSE"_s, {}},
        {u"\U00010400=1"_s, u"\U00010428"_s, u"1"_s},   // a letter beyond 16 bits
        {u"a\rb=1"_s, u"A\rB"_s, u"1"_s},              // a lone CR is part of a line
        {u"a\r\nb=1"_s, u"a\r\nb"_s, {}},              // a key holding a line break
        {u"x=1\r\na\r\nb=2"_s, u"a\r\nb"_s, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + Shown(c.key) + " in " + Shown(c.text));
        DictionaryIndex index;
        index.Build(c.text);
        EXPECT_EQ(DictionaryValueAt(c.text, FindDictionaryLine(c.text, c.key), c.key.size()),
                  c.value);
        ExpectSameLine(index, c.text, c.key);
    }
}

TEST(DictionaryIndex, WritesKeepItAsBuildingItAnewWould) {
    struct Write {
        QString key;
        QString value;
    };
    // clang-format off
    std::vector<Write> writes = {
        {u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}, {u"c"_s, u"3"_s},
        {u"B"_s, u"a longer value"_s},   // replaced in the middle, in the key's new spelling
        {u"c"_s, u"4"_s},                // the line after it moved
        {u"b"_s, QString()},             // shorter
        {u"a"_s, u"9"_s},                // the same length
        {u"ab"_s, u"x"_s},               // a key that begins another
        {u"Ａ"_s, u"w"_s}, {u"ａ"_s, u"ww"_s}, {u"A"_s, u"h"_s},
        {u"v"_s, u"{x}\r\ny\r"_s},       // escapes, and a line that ends in a lone CR
        {u"c"_s, u"{}"_s},
        {u"v"_s, u"\r"_s},
        {u"k=v"_s, u"1"_s},              // a key holding "=", the line indexed by "k"
        {u"K"_s, u"2"_s},
        {u"k=V"_s, u"3"_s},
        {u"x\r\ny"_s, u"1"_s},           // a key holding a line break makes two lines
        {u"Y"_s, u"2"_s},                // the second of which has the key "y"
        {u"\U00010400"_s, u"d"_s}, {u"\U00010428"_s, u"e"_s},
    };
    // clang-format on
    // Enough keys for the table to grow, replaced from the last with lengths that change.
    for (int i = 0; i < 100; ++i)
        writes.push_back({u"n"_s + QString::number(i), QString::number(i)});
    for (int i = 99; i >= 0; i -= 3)
        writes.push_back({u"N"_s + QString::number(i), QString(i % 4, u'z')});
    QStringList keys = {u"noeq"_s, u"z"_s, u"missing"_s, QString(), u"x"_s, u"k=v=3"_s};
    for (const Write& w : writes)
        keys.append(w.key);

    const QString starts[] = {QString(), u"noeq"_s, u"a=0\r\nA=dup\r\n"_s, u"z=1\r\n\r\nnoeq"_s};
    for (const QString& start : starts) {
        SCOPED_TRACE("from " + Shown(start));
        QString text = start;
        DictionaryIndex index;
        index.Build(text);
        for (size_t i = 0; i < writes.size(); ++i) {
            const Write& w = writes[i];
            SCOPED_TRACE("write " + std::to_string(i) + ": " + Shown(w.key));
            const QString expected = DictionarySet(text, w.key, w.value);
            const DictionaryLine line = index.Find(text, w.key);
            EXPECT_EQ(WrittenDictionaryLength(text, line, w.key, w.value), expected.size());
            const DictionaryLine written = WriteDictionaryEntry(text, line, w.key, w.value);
            index.Written(text, line, written);
            ASSERT_EQ(text, expected);
            EXPECT_TRUE(KeyAt(text, written.start, w.key));
            if (i < 25 || i + 1 == writes.size()) {
                DictionaryIndex fresh;
                fresh.Build(text);
                EXPECT_EQ(index.Count(), fresh.Count());
                for (const QString& key : keys) {
                    ExpectSameLine(index, text, key);
                    ExpectSameLine(fresh, text, key);
                }
            }
        }
    }
}

TEST(DictionaryIndex, AWriteToASharedTextLeavesTheOtherCopyAlone) {
    // A write to a text whose characters another text shares makes a copy of its own.
    const QString kept = u"a=1\r\nb=2"_s;
    const struct {
        QString key, value, written;
    } writes[] = {
        {u"a"_s, u"longer"_s, u"a=longer\r\nb=2"_s},
        {u"b"_s, QString(), u"a=1\r\nb="_s},
        {u"a"_s, u"9"_s, u"a=9\r\nb=2"_s},
        {u"new"_s, u"1"_s, u"a=1\r\nb=2\r\nnew=1"_s},
    };
    for (const auto& w : writes) {
        QString text = kept;
        WriteDictionaryEntry(text, FindDictionaryLine(text, w.key), w.key, w.value);
        EXPECT_EQ(kept, u"a=1\r\nb=2"_s);
        EXPECT_EQ(text, w.written);
    }
}

} // namespace
