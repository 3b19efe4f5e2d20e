/*
 * Turns script text into one parsed line record per physical line. Tabs are dropped, line breaks
 * become CR LF, and block comments are replaced by as many line breaks as they spanned. The text
 * is then split into lines, where line comments are cut, continued lines are joined into the first
 * line of their group, and parentheses are checked. Each line is then parsed with the
 * interpreter's settings. Errors go to the Kvs passed in, and an unclosed block comment yields no
 * records.
 */
#include "runtime/loader.h"

#include "runtime/analysis.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/text_codec.h"

#include <QFile>
#include <QFileInfo>

namespace kvs {

namespace {

// Every line break is turned into this pair first, so the splitting and line counting below only
// need to look for it.
const QString kCrLf = QStringLiteral("\r\n");

// Line breaks: CR LF, and a lone LF as written on Linux, both become CR LF.
QString NormaliseLineBreaks(const QString& text) {
    // Text without any LF is returned as it stands, and a lone CR is never changed; for "a\nb" the
    // result is "a\r\nb".
    if (!text.contains(u'\n')) return text;
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) out.append(u'\r');
        out.append(c);
    }
    return out;
}

// Removes the block comments, keeping the line breaks they spanned. False when a
// comment has no end (reported).
bool RemoveBlockComments(QString& text, Kvs& kvs) {
    while (true) {
        // Each pass searches from the start again, because the previous replacement has shifted
        // the text.
        const qsizetype open = FindOutsideBrackets(text, u"/*", 0);
        if (open < 0) return true;
        const qsizetype close = FindOutsideBrackets(text, u"*/", open + 2);
        if (close < 0) {
            const int line = int(CountOccurrences(QStringView(text).left(open), kCrLf)) + 1;
            kvs.ReportError(msg::kCommentNotClosed, kIconInformation, QString(),
                            QStringLiteral("/*"), line);
            return false;
        }
        const QString comment = text.mid(open, close + 2 - open);
        const qsizetype breaks = CountOccurrences(comment, kCrLf);
        // The comment becomes as many CR LF pairs as it spanned, so every line after it keeps its
        // number.
        text.replace(comment, kCrLf.repeated(breaks));
    }
}

// Cuts a line comment that starts outside full-width brackets.
void CutLineComment(QString& line) {
    QChar closer; // the closing bracket that ends the current bracket state
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Inside a bracket only its own closer counts, so apostrophes and comment marks there are
        // kept, as in （'a'）.
        if (!closer.isNull()) {
            if (c == closer) closer = QChar();
            continue;
        }
        switch (c.unicode()) {
        case u'（':
            closer = u'）';
            continue;
        case u'「':
            closer = u'」';
            continue;
        case u'［':
            closer = u'］';
            continue;
        // An apostrophe, ASCII or typographic, starts a comment on its own, unlike the
        // two-character marks below.
        case u'’':
        case u'\'':
            line.truncate(i);
            return;
        default:
            break;
        }
        if (i + 1 < line.size() &&
            ((c == u'/' && line[i + 1] == u'/') || (c == u'ー' && line[i + 1] == u'ー'))) {
            line.truncate(i);
            return;
        }
    }
}

// Parentheses outside 「」: positive when openers are missing closers.
qsizetype ParenthesisBalance(const QString& line) {
    static constexpr BracketSet kQuotes{u"「", u"」"};
    qsizetype balance = 0;
    detail::BracketState quotes(line, kQuotes);
    for (const QChar c : line) {
        quotes.Add(c);
        if (quotes.Inside()) continue;
        if (c == u'（' || c == u'(')
            ++balance;
        else if (c == u'）' || c == u')')
            --balance;
    }
    return balance;
}

} // namespace

void PreprocessLines(QStringList& lines, Kvs& kvs) {
    QString pending;
    qsizetype pendingCount = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString& line = lines[i];
        CutLineComment(line);
        // A line ending in 、 keeps the comma and continues on the next line, while an underscore
        // is dropped and replaced by a CR LF inside the joined text.
        if (line.endsWith(u'、')) {
            pending += line;
            line.clear();
            ++pendingCount;
        } else if (line.endsWith(u'_')) {
            pending += line.chopped(1) + kCrLf;
            line.clear();
            ++pendingCount;
        } else if (pendingCount > 0) {
            lines[i - pendingCount] = pending + line;
            line.clear();
            pending.clear();
            pendingCount = 0;
        } else if (!line.isEmpty()) {
            // Only unjoined lines are checked; "（a（b）" gives a balance of 1 and reports one
            // missing closer at the 1-based line.
            const qsizetype balance = ParenthesisBalance(line);
            if (balance != 0) {
                kvs.ReportError(
                    balance > 0 ? msg::kCloseParenthesesMissing : msg::kOpenParenthesesMissing,
                    kIconInformation, QString::number(qAbs(balance)), QString(), int(i + 1));
                // The first unbalanced line ends preprocessing, so later lines keep their comments
                // and blanks.
                return;
            }
        }
        line = TrimBlanks(line);
    }
}

std::vector<LineRecord> LoadProgramText(const QString& source, Kvs& kvs) {
    QString text = source;
    text.remove(u'\t');
    text = NormaliseLineBreaks(text);
    // An unclosed comment has already been reported, and the empty result means no program.
    if (!RemoveBlockComments(text, kvs)) return {};
    QStringList lines = text.split(kCrLf);
    PreprocessLines(lines, kvs);
    std::vector<LineRecord> records;
    records.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        records.push_back(ParseLine(line, kvs.Settings));
    return records;
}

} // namespace kvs
