/*
 * Holds script variables and the codecs for lists and dictionaries kept in their text. A Variable
 * caches its parsed number and the positions of its list separators, each tagged with the Version
 * it was computed for, so any change to Value must bump Version. AppendedInPlace bumps it and
 * keeps the separator cache when that cache was current. VariableTable finds names through
 * FoldKey. Items are escaped with brace codes so that separators, braces and CR LF inside an item
 * survive in a comma-separated list or a key=value dictionary line, and one Unescape routine
 * decodes both with different code tables.
 */
#include "interpreter/variables.h"

#include "interpreter/entry_table.h"
#include "interpreter/numerics.h"

namespace kvs {

namespace {
// The half-width comma, the ideographic comma and the full-width comma all separate list items.
inline bool IsListSeparator(QChar c) { return c == u',' || c == u'、' || c == u'，'; }
} // namespace

std::optional<double> Variable::Number() const {
    // The number is recomputed only when Version has moved on since the last parse, so repeated
    // reads of an unchanged value parse once.
    if (numberVersion_ != Version) {
        number_ = num::ParseNumber(Value);
        numberVersion_ = Version;
    }
    return number_;
}

const std::vector<qsizetype>& Variable::Separators() const {
    if (separatorVersion_ != Version) {
        separators_.clear();
        const QChar* data = Value.constData();
        // Positions are indices of single UTF-16 units in Value, in increasing order.
        for (qsizetype i = 0, n = Value.size(); i < n; ++i)
            if (IsListSeparator(data[i])) separators_.push_back(i);
        separatorVersion_ = Version;
    }
    return separators_;
}

void Variable::AppendedInPlace(const std::vector<qsizetype>& newSeparators) {
    // The cache may be extended only if it described the value before the append. Otherwise it
    // stays stale and is rebuilt in full by the next Separators call. newSeparators are added as
    // given, so they must be positions in the whole new Value, after the old ones. The number
    // cache is not extended and is reparsed on next use.
    const bool valid = separatorVersion_ == Version;
    ++Version;
    if (valid) {
        separators_.insert(separators_.end(), newSeparators.begin(), newSeparators.end());
        separatorVersion_ = Version;
    }
}

Variable* VariableTable::Find(const QString& name) {
    // An empty name never finds a variable.
    if (name.isEmpty()) return nullptr;
    return byKey_.value(FoldKey(name), nullptr);
}

const Variable* VariableTable::Find(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    return byKey_.value(FoldKey(name), nullptr);
}

Variable& VariableTable::Create(const QString& name) {
    Variable& v = vars_.emplace_back();
    v.Name = name;
    byKey_.insert(FoldKey(name), &v);
    return v;
}

Variable& VariableTable::FindOrCreate(const QString& name) {
    if (Variable* v = Find(name)) return *v;
    return Create(name);
}

QString EscapeListItem(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // The first pass only looks for a character that needs a code, and text without one is
    // returned unchanged.
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'{' || c == u'}' || IsListSeparator(c) || c == u'\r') break;
    }
    if (i == n) return text;
    QString out = text.left(i);
    out.reserve(n + 8);
    for (; i < n; ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'{': out.append(u"{[}"); break;
        case u'}': out.append(u"{]}"); break;
        case u'、': out.append(u"{//}"); break;
        case u',': out.append(u"{**}"); break;
        case u'，': out.append(u"{*/}"); break;
        // Only a CR followed by LF becomes {*n}, and a lone CR is copied as it is. Example:
        // "a,b\r\nc" becomes "a{**}b{*n}c".
        case u'\r':
            if (i + 1 < n && text[i + 1] == u'\n') {
                out.append(u"{*n}");
                ++i;
            } else {
                out.append(c);
            }
            break;
        default: out.append(c);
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
// kListCodes holds exactly the outputs of EscapeListItem, and kDictionaryCodes those of
// EscapeDictionaryValue.
constexpr EscapeCode kListCodes[] = {{u"{[}", u"{"},  {u"{]}", u"}"},  {u"{//}", u"、"},
                                     {u"{**}", u","}, {u"{*/}", u"，"}, {u"{*n}", u"\r\n"}};
constexpr EscapeCode kDictionaryCodes[] = {{u"{[}", u"{"}, {u"{]}", u"}"}, {u"{*n}", u"\r\n"}};

template <size_t N> QString Unescape(const QString& text, const EscapeCode (&codes)[N]) {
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
                if (view.mid(i).startsWith(e.code)) {
                    out.append(e.text);
                    i += e.code.size();
                    matched = true;
                    break;
                }
            }
            // A '{' that starts none of the codes falls through and is copied, so stray braces
            // survive decoding.
            if (matched) continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}
} // namespace

QString UnescapeListItem(const QString& text) { return Unescape(text, kListCodes); }

// Works like EscapeListItem, but separators stay, because a dictionary value is bounded by its
// line and not by commas.
QString EscapeDictionaryValue(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'{' || c == u'}' || c == u'\r') break;
    }
    if (i == n) return text;
    QString out = text.left(i);
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'{') out.append(u"{[}");
        else if (c == u'}') out.append(u"{]}");
        else if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            out.append(u"{*n}");
            ++i;
        } else out.append(c);
    }
    return out;
}

QString UnescapeDictionaryValue(const QString& text) { return Unescape(text, kDictionaryCodes); }

QString DecodeItem(const QString& item) {
    // Text without '{' needs no decoding, and an item that num::IsNumeric accepts is returned as
    // it is.
    if (!item.contains(u'{') || num::IsNumeric(item)) return item;
    return UnescapeListItem(item);
}

namespace {
// The line of the key: start of the line and start of its value; -1 when missing.
qsizetype FindDictionaryLine(const QString& dictionary, const QString& key, qsizetype* lineEnd) {
    const QStringView view(dictionary);
    qsizetype start = 0;
    // start may equal the size, so an empty last line after a trailing CR LF is checked too.
    while (start <= view.size()) {
        qsizetype end = view.indexOf(u"\r\n", start);
        if (end < 0) end = view.size();
        const QStringView line = view.mid(start, end - start);
        // A line matches when its first key.size() characters equal the key ignoring case and '='
        // follows at once, so key "a" does not match "ab=1". The first such line wins.
        if (line.size() > key.size() && line[key.size()] == u'=' &&
            line.left(key.size()).compare(key, Qt::CaseInsensitive) == 0) {
            *lineEnd = end;
            return start;
        }
        if (end >= view.size()) break;
        start = end + 2;
    }
    return -1;
}
} // namespace

std::optional<QString> DictionaryGet(const QString& dictionary, const QString& key) {
    qsizetype end = 0;
    const qsizetype start = FindDictionaryLine(dictionary, key, &end);
    if (start < 0) return std::nullopt;
    // Example: in "a=1\r\nB=2" the key "b" matches the line starting at 5, which ends at 8. The
    // value runs from 7, giving "2".
    const qsizetype valueStart = start + key.size() + 1;
    return UnescapeDictionaryValue(dictionary.mid(valueStart, end - valueStart));
}

QString DictionarySet(const QString& dictionary, const QString& key, const QString& value) {
    const QString line = key + u'=' + EscapeDictionaryValue(value);
    qsizetype end = 0;
    const qsizetype start = FindDictionaryLine(dictionary, key, &end);
    // The matched line is replaced and everything around it, CR LFs included, is kept. The key is
    // written in the spelling passed now.
    if (start >= 0) return dictionary.left(start) + line + dictionary.mid(end);
    if (dictionary.isEmpty()) return line;
    // Otherwise the line is appended, with a CR LF in between only when the dictionary does not
    // already end with one.
    if (dictionary.endsWith(u"\r\n")) return dictionary + line;
    return dictionary + QStringLiteral("\r\n") + line;
}

QString CsvToTable(const QString& csv) {
    QString text = csv;
    // Line ends are unified to LF and one trailing newline is dropped, so no empty last row
    // appears.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n')) text.chop(1);
    QStringList rows;
    for (const QString& line : text.split(u'\n')) {
        const QStringList fields = line.split(u',');
        QStringList cells;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QString field = TrimBlanks(fields[i]);
            if (field.startsWith(u'"')) {
                // A quoted field runs, across commas, to the field that ends with a quote.
                while (!(field.size() >= 2 && field.endsWith(u'"')) && i + 1 < fields.size()) {
                    ++i;
                    field += u',' + fields[i];
                    field = TrimBlanks(field);
                }
                // Example: the line "\"a,b\",c" splits into "\"a", "b\"" and "c". The first two
                // are joined back into "\"a,b\"", the quotes are removed, and the cell is escaped
                // to "a{**}b", giving the row "a{**}b,c". Without a closing quote, only the
                // opening one is removed.
                if (field.size() >= 2 && field.endsWith(u'"')) field = field.mid(1, field.size() - 2);
                else field = field.mid(1);
                field.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            }
            // Escaping keeps commas and braces inside a cell from splitting it in the resulting
            // list.
            cells.append(EscapeListItem(field));
        }
        rows.append(cells.join(u','));
    }
    return rows.join(u"\r\n");
}

QString BytesToList(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size() * 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i) out.append(u',');
        // Each byte is written as an unsigned decimal from 0 to 255.
        out.append(QString::number(quint8(bytes[i])));
    }
    return out;
}

QByteArray ListToBytes(const QString& list) {
    QByteArray out;
    // Splitting an empty text would give one empty item and so one 0 byte, so an empty list gives
    // no bytes instead.
    if (list.isEmpty()) return out;
    for (QStringView item : QStringView(list).split(u',')) {
        const auto v = num::ParseNumber(item);
        const auto n = v ? num::ToInt64(*v) : std::nullopt;
        // Items that do not parse or convert give 0. Others keep their low 8 bits, so 256 gives 0
        // and -1 gives 255.
        out.append(char(quint8(n ? (*n & 0xFF) : 0)));
    }
    return out;
}

QStringView TrimBlanks(QStringView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ') ++b;
    while (e > b && text[e - 1] == u' ') --e;
    return text.mid(b, e - b);
}

QString TrimBlanks(const QString& text) {
    // The same string is returned when neither end is a blank, so no new string is built.
    if (text.isEmpty() || (text.front() != u' ' && text.back() != u' ')) return text;
    return TrimBlanks(QStringView(text)).toString();
}

} // namespace kvs
