// Line breaks of multi-line text boxes, kept per block as its user state.
#include "objects/text_box.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace kvs {
namespace {

// The break before a block; any other state (a new block's -1) is CR LF.
enum Break : int { kCrLf = 0, kLf = 1, kCr = 2, kParagraph = 3 };

// Only the states 1, 2 and 3 are taken as they stand; 0, a new block's -1 or any other value reads
// as CR LF.
Break BreakOf(const QTextBlock& block) {
    const int state = block.userState();
    return state == kLf || state == kCr || state == kParagraph ? Break(state) : kCrLf;
}

QString BreakText(Break kind) {
    switch (kind) {
    case kLf:
        return QStringLiteral("\n");
    case kCr:
        return QStringLiteral("\r");
    case kParagraph:
        return QString(QChar(QChar::ParagraphSeparator));
    case kCrLf:
        break;
    }
    return QStringLiteral("\r\n");
}

// The document counts every block break as one character; this is that break's length in the text.
int BreakLength(const QTextBlock& block) {
    return BreakOf(block) == kCrLf ? 2 : 1;
}

// CR LF is stored as -1, the state a new block has, so marked and unmarked blocks read alike.
void MarkBreak(QTextBlock block, Break kind) {
    block.setUserState(kind == kCrLf ? -1 : int(kind));
}

// The lines of a text and the breaks between them (one fewer than the lines).
struct Lines {
    QStringList lines;
    std::vector<Break> breaks;
};

// A CR directly followed by LF is one break of width 2: i skips the LF and the next line starts
// after it. For "a\r\nb\rc" this gives lines a, b, c with breaks CR LF and CR; empty text gives
// one empty line.
Lines SplitLines(const QString& text) {
    Lines out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        Break kind;
        qsizetype width = 1;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            kind = kCrLf, width = 2;
        else if (c == u'\r')
            kind = kCr;
        else if (c == u'\n')
            kind = kLf;
        else if (c == QChar::ParagraphSeparator)
            kind = kParagraph;
        else
            continue;
        out.lines.append(text.mid(start, i - start));
        out.breaks.push_back(kind);
        i += width - 1;
        start = i + 1;
    }
    // A trailing break leaves an empty last line, so there is always one more line than breaks.
    out.lines.append(text.mid(start));
    return out;
}

QString DocumentText(const QTextDocument* document) {
    QString text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The first block has no break before it, so its state is never read.
        if (block != document->begin()) text += BreakText(BreakOf(block));
        text += block.text();
    }
    return text;
}

} // namespace

QString TextBoxText(const QPlainTextEdit* edit) {
    return DocumentText(edit->document());
}

void SetTextBoxText(QPlainTextEdit* edit, const QString& text) {
    const Lines split = SplitLines(text);
    // The lines hold no breaks, so joining them with LF makes one block per line; each block after
    // the first then gets the break that preceded its line.
    edit->setPlainText(split.lines.join(u'\n'));
    QTextBlock block = edit->document()->begin();
    for (const Break kind : split.breaks) {
        block = block.next();
        if (!block.isValid()) break;
        MarkBreak(block, kind);
    }
}

void InsertTextBoxText(QTextCursor& cursor, const QString& text) {
    const Lines split = SplitLines(text);
    // Makes the whole insertion one undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    for (qsizetype i = 0; i < split.lines.size(); ++i) {
        if (i > 0) {
            // The line being split keeps the break before it; the new one takes this break.
            const Break before = BreakOf(cursor.block());
            cursor.insertBlock();
            MarkBreak(cursor.block().previous(), before);
            MarkBreak(cursor.block(), split.breaks[size_t(i - 1)]);
        }
        // Inserting "x\ny" inside "ab" after a gives "ax", then a new block marked LF holding
        // "yb".
        cursor.insertText(split.lines[i]);
    }
    cursor.endEditBlock();
}

// Adds one for each CR LF before or at the target block, starting from the second block. For "ab"
// CR LF "cd", position 4 (after c) becomes 5.
int TextPosition(const QTextDocument* document, int position) {
    const QTextBlock target = document->findBlock(position);
    int extra = 0;
    for (QTextBlock block = document->begin().next();
         block.isValid() && block.position() <= target.position(); block = block.next())
        extra += BreakLength(block) - 1;
    return position + extra;
}

int DocumentPosition(const QTextDocument* document, int textPosition) {
    int start = 0; // where the block's line starts in the text
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // block.length() includes the block's separator, so it is taken off.
        const int length = block.length() - 1;
        if (textPosition <= start + length) return block.position() + qMax(0, textPosition - start);
        const QTextBlock next = block.next();
        if (!next.isValid()) return block.position() + length;
        const int breakLength = BreakLength(next);
        // For "ab" CR LF "cd", text position 3 lies inside the CR LF and gives 2, the end of "ab";
        // 4 gives 3, the start of "cd".
        if (textPosition < start + length + breakLength) return block.position() + length;
        start += length + breakLength;
    }
    return 0;
}

QString TextBoxRange(const QTextDocument* document, int from, int to) {
    const QString text = DocumentText(document);
    // The two ends may come in either order.
    const int start = TextPosition(document, qMin(from, to));
    const int end = TextPosition(document, qMax(from, to));
    return text.mid(start, end - start);
}

} // namespace kvs
