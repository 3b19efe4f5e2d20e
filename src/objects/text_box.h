// The text of a multi-line text box as the language's texts hold it. The widget keeps one
// block per line; each block remembers the line break that precedes it (CR LF, the usual
// one, or a lone LF, CR or paragraph separator that the script wrote), so the text reads
// back as written. Positions, lengths and selections count a CR LF as two characters.
#pragma once

#include <QString>

class QPlainTextEdit;
class QTextCursor;
class QTextDocument;

namespace kvs {

// The whole text, with its line breaks.
QString TextBoxText(const QPlainTextEdit* edit);
// Replaces the whole text.
void SetTextBoxText(QPlainTextEdit* edit, const QString& text);
// Replaces the cursor's selection with the text, keeping its line breaks.
void InsertTextBoxText(QTextCursor& cursor, const QString& text);
// The text between two positions of the document.
QString TextBoxRange(const QTextDocument* document, int from, int to);
// A position of the document as a position in the text, and back. A position inside a
// CR LF becomes the end of its line.
int TextPosition(const QTextDocument* document, int position);
int DocumentPosition(const QTextDocument* document, int textPosition);

} // namespace kvs
