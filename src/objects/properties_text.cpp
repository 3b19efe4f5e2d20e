// The properties of text boxes: QLineEdit (one line) or QPlainTextEdit (several lines).
#include "objects/property_table.h"
#include "objects/text_box.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

QLineEdit* Line(PropCtx& c) {
    return qobject_cast<QLineEdit*>(c.widget);
}
// The widget is a QLineEdit, a QPlainTextEdit or neither, so at most one of these casts succeeds.
QPlainTextEdit* Multi(PropCtx& c) {
    return qobject_cast<QPlainTextEdit*>(c.widget);
}
QString RdPassword(PropCtx& c) {
    return c.object.mask;
}
void WrPassword(PropCtx& c) {
    // Only the first character is kept. A non-empty mask switches a line edit to password echo,
    // and Qt then draws its own mask character rather than the stored one. Multi-line boxes only
    // store the mask.
    c.object.mask = c.Value().left(1);
    if (QLineEdit* e = Line(c))
        e->setEchoMode(c.object.mask.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}
QString RdLength(PropCtx& c) {
    // The length is the QString size of the text that TextOf returns.
    return QString::number(TextOf(c.widget).size());
}
QString RdSelected(PropCtx& c) {
    if (QLineEdit* e = Line(c)) return e->selectedText();
    if (QPlainTextEdit* e = Multi(c)) {
        const QTextCursor cursor = e->textCursor();
        // The selection's document positions are handed to TextBoxRange together with the
        // document, so the returned text comes from that helper rather than from the cursor's own
        // selectedText.
        return TextBoxRange(e->document(), cursor.selectionStart(), cursor.selectionEnd());
    }
    return QString();
}
void WrSelected(PropCtx& c) {
    if (QLineEdit* e = Line(c)) {
        // A QLineEdit insert replaces any selected text with the value.
        e->insert(c.Value());
    } else if (QPlainTextEdit* e = Multi(c)) {
        QTextCursor cursor = e->textCursor();
        // The edit is made on a copy of the cursor; setting that copy back moves the widget's
        // caret to the end of the edit.
        InsertTextBoxText(cursor, c.Value());
        e->setTextCursor(cursor);
    }
}
QString RdSelStart(PropCtx& c) {
    // Without a selection, the caret position is the start.
    if (QLineEdit* e = Line(c))
        return QString::number(e->hasSelectedText() ? e->selectionStart() : e->cursorPosition());
    if (QPlainTextEdit* e = Multi(c))
        return QString::number(TextPosition(e->document(), e->textCursor().selectionStart()));
    return QStringLiteral("0");
}
void WrSelStart(PropCtx& c) {
    // Negative starts become 0. Setting the position collapses any selection to the caret.
    const int at = qMax(0, Int(c.Number()));
    if (QLineEdit* e = Line(c)) {
        e->setCursorPosition(at);
    } else if (QPlainTextEdit* e = Multi(c)) {
        QTextCursor cursor = e->textCursor();
        cursor.setPosition(DocumentPosition(e->document(), at));
        e->setTextCursor(cursor);
    }
}
QString RdSelLength(PropCtx& c) {
    // The selection length is the size of the text the 選択 read returns.
    return QString::number(RdSelected(c).size());
}
void WrSelLength(PropCtx& c) {
    const int length = qMax(0, Int(c.Number()));
    // In a line edit the selection runs from the caret for the given number of characters.
    if (QLineEdit* e = Line(c))
        e->setSelection(e->cursorPosition(), length);
    else if (QPlainTextEdit* e = Multi(c)) {
        QTextCursor cursor = e->textCursor();
        const int start = cursor.selectionStart();
        // The end is computed in text positions and then converted back. For example, a start at
        // text position 4 with length 3 selects up to text position 7.
        const int end = TextPosition(e->document(), start) + length;
        cursor.setPosition(start);
        cursor.setPosition(DocumentPosition(e->document(), end), QTextCursor::KeepAnchor);
        e->setTextCursor(cursor);
    }
}
QString RdCurrentLine(PropCtx& c) {
    // Multi-line boxes return the line under the caret; single-line boxes return their whole text.
    if (QPlainTextEdit* e = Multi(c)) return e->textCursor().block().text();
    return TextOf(c.widget);
}
QString RdModified(PropCtx& c) {
    if (QLineEdit* e = Line(c)) return Flag(e->isModified());
    if (QPlainTextEdit* e = Multi(c)) return Flag(e->document()->isModified());
    return QStringLiteral("0");
}
void WrModified(PropCtx& c) {
    if (QLineEdit* e = Line(c))
        e->setModified(c.Truth());
    else if (QPlainTextEdit* e = Multi(c))
        e->document()->setModified(c.Truth());
}
QString RdLineCount(PropCtx& c) {
    if (QPlainTextEdit* e = Multi(c)) return QString::number(e->document()->blockCount());
    return QStringLiteral("1");
}
QString RdFirstLine(PropCtx& c) {
    if (QPlainTextEdit* e = Multi(c))
        return QString::number(e->cursorForPosition(QPoint(0, 0)).blockNumber() + 1);
    return QStringLiteral("1");
}
QString RdCaret(PropCtx& c) {
    if (QPlainTextEdit* e = Multi(c)) {
        const QTextCursor cursor = e->textCursor();
        // The result is "line,column", both counted from 1; a caret at the start of the second
        // line gives "2,1".
        return QString::number(cursor.blockNumber() + 1) + u',' +
               QString::number(cursor.positionInBlock() + 1);
    }
    if (QLineEdit* e = Line(c)) return u"1,"_s + QString::number(e->cursorPosition() + 1);
    return QString();
}
QString RdMaxLength(PropCtx& c) {
    return QString::number(c.widget->property("kvsMaxLength").toInt());
}
void WrMaxLength(PropCtx& c) {
    const int n = qMax(0, Int(c.Number()));
    // 0 means no limit. The stored number is what reads return, while a line edit gets 32767
    // instead of 0. Multi-line boxes only store the number.
    c.widget->setProperty("kvsMaxLength", n);
    if (QLineEdit* e = Line(c)) e->setMaxLength(n == 0 ? 32767 : n);
}
QString RdReadOnly(PropCtx& c) {
    if (QLineEdit* e = Line(c)) return Flag(e->isReadOnly());
    if (QPlainTextEdit* e = Multi(c)) return Flag(e->isReadOnly());
    return QStringLiteral("0");
}
void WrReadOnly(PropCtx& c) {
    if (QLineEdit* e = Line(c))
        e->setReadOnly(c.Truth());
    else if (QPlainTextEdit* e = Multi(c))
        e->setReadOnly(c.Truth());
}
const QStringList& ImeModes() {
    static const QStringList w{u"普通"_s,         u"オン"_s,     u"オフ"_s,
                               u"無効"_s,         u"ひらがな"_s, u"カタカナ"_s,
                               u"半角カタカナ"_s, u"英数字"_s,   u"半角英数字"_s};
    return w;
}
QString RdIme(PropCtx& c) {
    return WordOf(ImeModes(), c.object.imeMode);
}
void WrIme(PropCtx& c) {
    // Only the indices 2 (オフ), 3 (無効) and 8 (半角英数字) turn the input method off. 半角カタカナ (6) leaves
    // it on.
    c.object.imeMode = IndexOfWord(ImeModes(), c);
    // Off, disabled and the half-width modes take no input method.
    const int m = c.object.imeMode;
    c.widget->setAttribute(Qt::WA_InputMethodEnabled, !(m == 2 || m == 3 || m == 8));
}
QString RdWrap(PropCtx& c) {
    // Only multi-line boxes can wrap, so line edits always read 0.
    if (QPlainTextEdit* e = Multi(c)) return Flag(e->lineWrapMode() != QPlainTextEdit::NoWrap);
    return QStringLiteral("0");
}
void WrWrap(PropCtx& c) {
    QPlainTextEdit* e = Multi(c);
    // Line edits ignore this write.
    if (!e) return;
    // Wrapping lines need no horizontal scroll bar.
    e->setLineWrapMode(c.Truth() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    e->setHorizontalScrollBarPolicy(c.Truth() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}
constexpr PropRow kTextRows[] = {
    {u"隠し文字", RdPassword, WrPassword},     {u"文字数", RdLength, nullptr},
    {u"選択", RdSelected, WrSelected},         {u"選択スタート", RdSelStart, WrSelStart},
    {u"選択長さ", RdSelLength, WrSelLength},   {u"行内容", RdCurrentLine, nullptr},
    {u"変更済み", RdModified, WrModified},     {u"行数", RdLineCount, nullptr},
    {u"先頭行", RdFirstLine, nullptr},         {u"カーソル位置", RdCaret, nullptr},
    {u"制限文字数", RdMaxLength, WrMaxLength}, {u"入力ロック", RdReadOnly, WrReadOnly},
    {u"ＩＭＥの状態", RdIme, WrIme},           {u"折り返し", RdWrap, WrWrap},
};

} // namespace

std::span<const PropRow> TextBoxProperties() {
    return kTextRows;
}

} // namespace kvs::props
