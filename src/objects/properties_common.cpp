// The properties that every control shares (position, size, content, colours, font ...),
// and the values, colours and texts that the tables of all kinds use.
#include "objects/kvs_window.h"
#include "objects/pointers.h"
#include "objects/property_table.h"
#include "objects/text_box.h"
#include "resources/resource_lookup.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/numerics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kvs::props {

// The value passes through float, so numbers print at single precision.
QString Num(double value) {
    return num::SingleToText(float(value));
}

// A word of a word list, or its index number.
QString WordOf(const QStringList& words, int index) {
    // An index outside the list is given as a number. For example, index 9 of LineStyles gives
    // "9".
    return index >= 0 && index < words.size() ? words[index] : QString::number(index);
}
// This needs a request, so it serves writes only. The written text is matched first, then the
// evaluated value, and otherwise the number is used. For example, "破線" gives 1.
int IndexOfWord(const QStringList& words, const PropCtx& c) {
    // The word as written first: some words ("オフ" ...) are also names of values.
    qsizetype at = words.indexOf(c.request->SetPlain.trimmed());
    if (at < 0) at = words.indexOf(c.Value().trimmed());
    return at >= 0 ? int(at) : Int(c.Number());
}

// The index in this list is the value stored in drawStyle.
const QStringList& LineStyles() {
    static const QStringList w{u"標準"_s, u"破線"_s, u"点線"_s, u"一点破線"_s, u"二点破線"_s};
    return w;
}
const QStringList& FillStyles() {
    static const QStringList w{u"標準"_s,     u"透明"_s,     u"横線"_s, u"縦線"_s,
                               u"右下斜線"_s, u"右上斜線"_s, u"交差"_s, u"網かけ"_s};
    return w;
}
const QStringList& Scales() {
    static const QStringList w{u"標準"_s, u"印刷用"_s, u"ミリメートル"_s, u"センチメートル"_s};
    return w;
}

// ---- Colours: the platform's 0x00BBGGRR, or a system colour with the high bit.
QColor ToQColor(qint64 value) {
    // With bit 31 set, the low byte picks a system colour mapped to a palette role, and unlisted
    // indexes give the Window colour. Otherwise red is the low byte: 0x0000FF is red and 0xFF0000
    // is blue.
    if (value & 0x80000000) {
        const QPalette p = QApplication::palette();
        switch (int(value & 0xFF)) {
        case 5:
            return p.color(QPalette::Base);
        case 6:
            return p.color(QPalette::Shadow);
        case 8:
            return p.color(QPalette::Text);
        case 13:
            return p.color(QPalette::Highlight);
        case 14:
            return p.color(QPalette::HighlightedText);
        case 15:
            return p.color(QPalette::Button);
        case 18:
            return p.color(QPalette::ButtonText);
        default:
            return p.color(QPalette::Window);
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
qint64 FromQColor(const QColor& c) {
    // This inverts the plain branch of ToQColor. Alpha is dropped, and a system colour comes back
    // as plain RGB.
    return qint64(c.red()) | qint64(c.green()) << 8 | qint64(c.blue()) << 16;
}

void SetRole(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    // Window also colours Base and Button so that inputs and buttons follow the background.
    // WindowText also colours Text and ButtonText.
    QPalette p = w->palette();
    p.setColor(role, colour);
    if (role == QPalette::Window)
        p.setColor(QPalette::Base, colour), p.setColor(QPalette::Button, colour);
    if (role == QPalette::WindowText)
        p.setColor(QPalette::Text, colour), p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
    w->setAutoFillBackground(role == QPalette::Window);
}

// ---- Widget text of the various kinds
QString CaptionOf(QWidget* w) {
    // Buttons, labels, group boxes and top-level windows each keep a caption. Any other widget
    // gives empty text.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (w && w->isWindow()) return w->windowTitle();
    return QString();
}
void SetCaption(QWidget* w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
        // Labels flagged kvsAutoSize by WrAutoSize grow or shrink to fit their new text.
        if (w->property("kvsAutoSize").toBool()) l->adjustSize();
    } else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (w && w->isWindow())
        w->setWindowTitle(text);
}
QString TextOf(QWidget* w) {
    // Edits, combo boxes and lists give their content. A list without a current item gives empty
    // text, and any other widget falls back to its caption.
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return TextBoxText(e);
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() ? l->currentItem()->text() : QString();
    return CaptionOf(w);
}

// The dock values follow DockSides: 1 for top, 2 for bottom, 3 for left and 4 for right. The other
// dimension is kept. For example, in a 400x300 parent, a 100x30 widget docked at 2 goes to
// (0,270,400,30).
void ApplyDock(ScriptObject& o, QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (!parent || o.dock == 0) return;
    const QSize area = parent->size();
    switch (o.dock) {
    case 1:
        w->setGeometry(0, 0, area.width(), w->height());
        break;
    case 2:
        w->setGeometry(0, area.height() - w->height(), area.width(), w->height());
        break;
    case 3:
        w->setGeometry(0, 0, w->width(), area.height());
        break;
    case 4:
        w->setGeometry(area.width() - w->width(), 0, w->width(), area.height());
        break;
    default:
        break;
    }
}

// ---- Shared by several kinds
QString RdAutoSize(PropCtx& c) {
    return Flag(c.object.autoSize);
}
// The flag is stored on the object and on the widget, where SetCaption reads it. Turning it on
// fits picture boxes to their picture and labels to their text; turning it off does not shrink
// anything.
void WrAutoSize(PropCtx& c) {
    c.object.autoSize = c.Truth();
    c.widget->setProperty("kvsAutoSize", c.object.autoSize);
    if (auto* p = qobject_cast<PictureBox*>(c.widget)) {
        if (c.object.autoSize && !p->Picture.isNull()) p->resize(p->Picture.size());
    } else if (auto* l = qobject_cast<QLabel*>(c.widget); l && c.object.autoSize) {
        l->adjustSize();
    }
}
QString RdDrawMode(PropCtx& c) {
    // Windows report the draw mode as a flag, and controls report it as its number.
    return c.widget->isWindow() ? Flag(c.object.drawMode != 0) : QString::number(c.object.drawMode);
}
void WrDrawMode(PropCtx& c) {
    c.object.drawMode = Int(c.Number());
}
QString RdDrawStyle(PropCtx& c) {
    return WordOf(LineStyles(), c.object.drawStyle);
}
void WrDrawStyle(PropCtx& c) {
    c.object.drawStyle = IndexOfWord(LineStyles(), c);
}
QString RdFillStyle(PropCtx& c) {
    return WordOf(FillStyles(), c.object.fillStyle == 1 ? 1 : c.object.fillStyle);
}
void WrFillStyle(PropCtx& c) {
    c.object.fillStyle = IndexOfWord(FillStyles(), c);
}
QString RdScale(PropCtx& c) {
    return WordOf(Scales(), c.object.scale);
}
void WrScale(PropCtx& c) {
    c.object.scale = IndexOfWord(Scales(), c);
}

namespace {

// The index in this list is the stored dock value.
const QStringList& DockSides() {
    static const QStringList w{u"なし"_s, u"上側"_s, u"下側"_s, u"左側"_s, u"右側"_s};
    return w;
}

// ---- Common properties
KvsWindow* Win(PropCtx& c) {
    // This is the layer's current window, which can differ from the object's own window.
    return c.layer.CurrentWindow();
}
QPoint CentreIn(PropCtx& c) {
    // Without a parent, the area is 0x0 and the offsets turn negative. A 100x50 widget in a
    // 400x300 parent gets (150,125).
    QWidget* parent = c.widget->parentWidget();
    const QSize area = parent ? parent->size() : QSize();
    return {(area.width() - c.widget->width()) / 2, (area.height() - c.widget->height()) / 2};
}

QString RdPosition(PropCtx& c) {
    return QString::number(c.widget->x()) + u',' + QString::number(c.widget->y());
}
// Centring is checked before the list. A list with fewer than two items is ignored, and extra
// items are ignored too.
void WrPosition(PropCtx& c) {
    if (c.Centre()) {
        c.widget->move(CentreIn(c));
        return;
    }
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() < 2) return;
    c.widget->move(Int(num::ToNumber(v[0])), Int(num::ToNumber(v[1])));
}
QString RdSize(PropCtx& c) {
    return QString::number(c.widget->width()) + u',' + QString::number(c.widget->height());
}
void WrSize(PropCtx& c) {
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() < 2) return;
    c.widget->resize(Int(num::ToNumber(v[0])), Int(num::ToNumber(v[1])));
}
QString RdTop(PropCtx& c) {
    return QString::number(c.widget->y());
}
void WrTop(PropCtx& c) {
    // Centring here moves only along the vertical axis; WrLeft does the same horizontally.
    c.widget->move(c.widget->x(), c.Centre() ? CentreIn(c).y() : Int(c.Number()));
}
QString RdLeft(PropCtx& c) {
    return QString::number(c.widget->x());
}
void WrLeft(PropCtx& c) {
    c.widget->move(c.Centre() ? CentreIn(c).x() : Int(c.Number()), c.widget->y());
}
QString RdWidth(PropCtx& c) {
    return QString::number(c.widget->width());
}
void WrWidth(PropCtx& c) {
    // Negative widths and heights are clamped to zero.
    c.widget->resize(qMax(0, Int(c.Number())), c.widget->height());
}
QString RdHeight(PropCtx& c) {
    return QString::number(c.widget->height());
}
void WrHeight(PropCtx& c) {
    c.widget->resize(c.widget->width(), qMax(0, Int(c.Number())));
}
QString RdCaption(PropCtx& c) {
    return CaptionOf(c.widget);
}
void WrCaption(PropCtx& c) {
    SetCaption(c.widget, c.Value());
}
QString RdGeometry(PropCtx& c) {
    // This reads as "x,y,w,h".
    return RdPosition(c) + u',' + RdSize(c);
}
// At least x, y and width are needed. The height is optional, and combo boxes always keep their
// own height. For example, "10,20,100" leaves the height unchanged.
void WrGeometry(PropCtx& c) {
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() < 3) return;
    const int x = Int(num::ToNumber(v[0])), y = Int(num::ToNumber(v[1]));
    const int w = Int(num::ToNumber(v[2]));
    const bool combo = qobject_cast<QComboBox*>(c.widget) != nullptr;
    const int h = combo || v.size() < 4 ? c.widget->height() : Int(num::ToNumber(v[3]));
    c.widget->setGeometry(x, y, qMax(0, w), qMax(0, h));
}
// The result has four fields in the order left, top, right and bottom, with omitted sides empty.
// For example, left 10 and right 20 alone give "10,,20,".
QString RdAnchor(PropCtx& c) {
    KvsWindow* w = c.object.window;
    if (!w) return QString();
    auto it = w->CollObjAnchor.find(c.object.id);
    if (it == w->CollObjAnchor.end()) return QString();
    const Anchor& a = it->second;
    const auto side = [&](int bit, int v) {
        return (a.omitted & bit) ? QString() : QString::number(v);
    };
    return side(1, a.left) + u',' + side(2, a.top) + u',' + side(4, a.right) + u',' +
           side(8, a.bottom);
}
// The old anchor is removed first, so an empty value simply clears it. Blank or missing items set
// bit i. Layout runs at once only for a visible window, and only within the widget's own parent.
void WrAnchor(PropCtx& c) {
    KvsWindow* w = c.object.window;
    if (!w) return;
    w->CollObjAnchor.erase(c.object.id);
    if (c.request->SetPlain.trimmed().isEmpty()) return;
    const QStringList v = c.layer.ListValues(*c.request);
    Anchor a;
    // The field order matches the bit order that LayOutAnchors tests.
    int* fields[] = {&a.left, &a.top, &a.right, &a.bottom};
    for (int i = 0; i < 4; ++i) {
        const QString item = i < v.size() ? v[i].trimmed() : QString();
        if (item.isEmpty())
            a.omitted |= 1 << i;
        else
            *fields[i] = Int(num::ToNumber(item));
    }
    w->CollObjAnchor[c.object.id] = a;
    if (w->isVisible()) c.layer.LayOutAnchors(w, c.widget->parentWidget());
}
QString RdContent(PropCtx& c) {
    return TextOf(c.widget);
}
// Text box content of 65536 characters or more is refused with an error, and nothing changes. A
// non-editable combo box with no match gets index -1, which clears its selection. A list selects
// its first exact match, or keeps its selection when nothing matches.
void WrContent(PropCtx& c) {
    QWidget* w = c.widget;
    const QString v = c.Value();
    // Text boxes take less than 64 KB.
    const bool textBox = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
    if (textBox && v.size() >= 65536) {
        if (c.kvs) c.kvs->ReportError(msg::kContentTooLarge, kIconError);
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(v);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        SetTextBoxText(e, v);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        if (cb->isEditable())
            cb->setEditText(v);
        else
            cb->setCurrentIndex(cb->findText(v));
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        const auto items = l->findItems(v, Qt::MatchExactly);
        if (!items.isEmpty()) l->setCurrentItem(items.first());
    } else {
        SetCaption(w, v);
    }
}
QString RdVisible(PropCtx& c) {
    // A control counts as shown unless it was hidden explicitly, even while its window is hidden.
    // A window must actually be visible.
    return Flag(c.widget->isVisible() || (!c.widget->isHidden() && !c.widget->isWindow()));
}
void WrVisible(PropCtx& c) {
    c.widget->setVisible(c.Truth());
}
QString RdEnabled(PropCtx& c) {
    return Flag(c.widget->isEnabled());
}
void WrEnabled(PropCtx& c) {
    c.widget->setEnabled(c.Truth());
}
QString RdFore(PropCtx& c) {
    // A negative stored colour means none was set, so the palette colour is read instead. A stored
    // colour, including a system one, reads back as stored.
    if (c.object.foreColour >= 0) return ColourToText(c.object.foreColour);
    return ColourToText(FromQColor(c.widget->palette().color(QPalette::WindowText)));
}
void WrFore(PropCtx& c) {
    if (!c.kvs) return;
    // The colour is parsed from the written text, not from the evaluated value.
    c.object.foreColour = c.kvs->ParseColour(c.request->SetPlain);
    SetRole(c.widget, QPalette::WindowText, ToQColor(c.object.foreColour));
}
QString RdBack(PropCtx& c) {
    if (c.object.backColour >= 0) return ColourToText(c.object.backColour);
    return ColourToText(FromQColor(c.widget->palette().color(QPalette::Window)));
}
void WrBack(PropCtx& c) {
    if (!c.kvs) return;
    c.object.backColour = c.kvs->ParseColour(c.request->SetPlain);
    SetRole(c.widget, QPalette::Window, ToQColor(c.object.backColour));
    // Push buttons are made non-flat and filled so the colour actually shows. Windows also keep
    // the colour in BackColour.
    if (auto* b = qobject_cast<QPushButton*>(c.widget))
        b->setFlat(false), b->setAutoFillBackground(true);
    if (auto* w = qobject_cast<KvsWindow*>(c.widget)) w->BackColour = c.object.backColour;
}
QString RdMask(PropCtx& c) {
    // An unset mask colour reads as "0".
    return c.object.maskColour < 0 ? QStringLiteral("0") : ColourToText(c.object.maskColour);
}
void WrMask(PropCtx& c) {
    if (!c.kvs) return;
    // Only the value is stored here; it takes effect at the next picture write.
    c.object.maskColour = c.kvs->ParseColour(c.request->SetPlain);
}
QString RdPicture(PropCtx& c) {
    return c.object.pictureFile;
}
// The file text is kept exactly as written, while loading uses slashes. An empty name or a failed
// load gives a null pixmap, which clears the picture. Labels take the picture's size unless they
// stretch.
void WrPicture(PropCtx& c) {
    const QString file = QString(c.Value()).replace(u'\\', u'/');
    c.object.pictureFile = c.Value();
    QPixmap picture;
    if (!file.isEmpty()) picture.load(file);
    if (!picture.isNull() && c.object.maskColour >= 0)
        picture.setMask(picture.createMaskFromColor(ToQColor(c.object.maskColour)));
    if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) {
        b->setIcon(QIcon(picture));
        b->setIconSize(picture.size());
    } else if (auto* p = qobject_cast<PictureBox*>(c.widget)) {
        p->SetPicture(picture, c.object.autoSize);
    } else if (auto* l = qobject_cast<QLabel*>(c.widget)) {
        l->setPixmap(picture);
        if (!c.object.stretch && !picture.isNull()) l->resize(picture.size());
    } else if (auto* w = qobject_cast<KvsWindow*>(c.widget)) {
        w->PictureFile = c.object.pictureFile;
        w->Backing = picture.toImage();
        w->update();
    }
}
QString RdImageHandle(PropCtx& c) {
    // The cache key of the backing image serves as the image value. Other widgets give "0".
    if (auto* p = qobject_cast<PictureBox*>(c.widget))
        return QString::number(p->Backing.cacheKey());
    if (auto* w = qobject_cast<KvsWindow*>(c.widget)) return QString::number(w->Backing.cacheKey());
    return QStringLiteral("0");
}
QString RdTabIndex(PropCtx& c) {
    return QString::number(c.object.tabIndex);
}
// All sibling script objects are chained by tabIndex. The stable sort keeps equal indexes in child
// order, and widgets that are not objects stay out of the chain.
void WrTabIndex(PropCtx& c) {
    c.object.tabIndex = Int(c.Number());
    // Tab order follows the indexes of the siblings.
    QWidget* parent = c.widget->parentWidget();
    if (!parent) return;
    QList<QPair<int, QWidget*>> order;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (const ScriptObject* o = c.layer.Find(c.layer.IdOfWidget(child)))
            order.append({o->tabIndex, child});
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1].second, order[i].second);
}
QString RdTabStop(PropCtx& c) {
    return Flag(c.widget->focusPolicy() & Qt::TabFocus);
}
void WrTabStop(PropCtx& c) {
    // Clearing the flag leaves click focus, so the mouse can still focus the control.
    c.widget->setFocusPolicy(c.Truth() ? Qt::StrongFocus : Qt::ClickFocus);
}
QString RdFontName(PropCtx& c) {
    return c.widget->font().family();
}
void WrFontName(PropCtx& c) {
    QFont f = c.widget->font();
    f.setFamily(c.Value());
    c.widget->setFont(f);
}
QString RdFontSize(PropCtx& c) {
    return Num(c.widget->font().pointSizeF());
}
void WrFontSize(PropCtx& c) {
    // Zero and negative sizes are ignored.
    if (c.Number() <= 0) return;
    QFont f = c.widget->font();
    f.setPointSizeF(c.Number());
    c.widget->setFont(f);
}
QString RdCharset(PropCtx& c) {
    // An unset character set reads "128", and written values are stored as text.
    return c.widget->property("kvsCharset").isValid() ? c.widget->property("kvsCharset").toString()
                                                      : QStringLiteral("128");
}
void WrCharset(PropCtx& c) {
    c.widget->setProperty("kvsCharset", QString::number(Int(c.Number())));
}
// One template pair serves each font flag. The read side uses only Get, and the write side uses
// only Set.
template <bool (QFont::*Get)() const, void (QFont::*Set)(bool)> QString RdFontFlag(PropCtx& c) {
    return Flag((c.widget->font().*Get)());
}
template <bool (QFont::*Get)() const, void (QFont::*Set)(bool)> void WrFontFlag(PropCtx& c) {
    QFont f = c.widget->font();
    (f.*Set)(c.Truth());
    c.widget->setFont(f);
}
QString RdCursor(PropCtx& c) {
    // The custom pointer, number 99, reads back the file text that was written.
    return c.object.cursorNumber == 99 ? c.object.cursorFile
                                       : QString::number(c.object.cursorNumber);
}
void WrCursor(PropCtx& c) {
    // An unreadable file (-1) leaves both the object and the widget unchanged. 0 unsets the cursor
    // so the parent's applies, and other numbers go through CursorShapeOf.
    const QString v = c.Value().trimmed();
    QCursor custom;
    const int n = PointerFromText(v, custom);
    if (n < 0) return;
    c.object.cursorNumber = n;
    if (n == kCustomPointer) {
        c.object.cursorFile = v;
        c.widget->setCursor(custom);
    } else if (n == 0) {
        c.widget->unsetCursor();
    } else {
        c.widget->setCursor(CursorShapeOf(n));
    }
}
QString RdTip(PropCtx& c) {
    return c.widget->toolTip();
}
void WrTip(PropCtx& c) {
    c.widget->setToolTip(c.Value());
}
QString RdHandle(PropCtx& c) {
    // A window's own id; a control shares its window's (asking for one of its own would
    // make it a native window).
    return QString::number(
        quint64(c.widget->isWindow() ? c.widget->winId() : c.widget->effectiveWinId()));
}
QString RdObjectName(PropCtx& c) {
    return c.layer.ObjectNameOf(c.object.id);
}
QString RdObjectCount(PropCtx& c) {
    // This counts objects of the same kind with index > 0 under the current window, excluding the
    // object itself. The object is then added if it belongs to that window.
    KvsWindow* w = Win(c);
    if (!w) return QStringLiteral("0");
    int count = 0;
    for (QObject* child : w->findChildren<QObject*>()) {
        const ScriptObject* o = c.layer.Find(c.layer.IdOfWidget(child));
        if (o && o != &c.object && o->kind == c.object.kind && o->index > 0) ++count;
    }
    if (c.object.index > 0 && c.object.window == w) ++count;
    return QString::number(count);
}
QString RdObjectNumber(PropCtx& c) {
    // This gives the trailing digits of the name: "ボタン12" gives "12", and a name without digits
    // gives empty text.
    const QString name = c.layer.ObjectNameOf(c.object.id);
    qsizetype i = name.size();
    while (i > 0 && name[i - 1].isDigit())
        --i;
    return name.mid(i);
}
QString RdDrop(PropCtx& c) {
    return QString::number(c.object.oleDrop);
}
void WrDrop(PropCtx& c) {
    // Any non-zero value makes the widget accept drops.
    c.object.oleDrop = Int(c.Number());
    c.widget->setAcceptDrops(c.object.oleDrop != 0);
}
QString RdDock(PropCtx& c) {
    return WordOf(DockSides(), c.object.dock);
}
void WrDock(PropCtx& c) {
    // The value is clamped to 0–4 and applied at once; 0 leaves the geometry as it is.
    c.object.dock = qBound(0, IndexOfWord(DockSides(), c), 4);
    ApplyDock(c.object, c.widget);
}
QString RdContainer(PropCtx& c) {
    QWidget* parent = c.widget->parentWidget();
    return parent ? c.layer.ObjectNameOf(c.layer.IdOfWidget(parent)) : QString();
}
void WrContainer(PropCtx& c) {
    // The target is resolved from the written text. Missing widgets, the control itself, its own
    // descendants and other windows are refused. Since setParent hides a widget, the earlier
    // visibility is restored after moving it to (0,0).
    const quint64 id = c.layer.ResolveObject(c.request->SetPlain, false);
    const ScriptObject* target = c.layer.Find(id);
    // A container of the same window that is not the object itself or inside it.
    if (!target || !target->Widget() || target->Widget() == c.widget ||
        c.widget->isAncestorOf(target->Widget()) ||
        target->Widget()->window() != c.widget->window())
        return;
    const bool shown = !c.widget->isHidden();
    c.widget->setParent(target->Widget());
    c.widget->move(0, 0);
    c.widget->setVisible(shown);
}
void WrZOrder(PropCtx& c) {
    // 0 brings the control to the front, and any other value sends it to the back.
    if (Int(c.Number()) == 0)
        c.widget->raise();
    else
        c.widget->lower();
}
QString RdTag(PropCtx& c) {
    return c.object.tag;
}
void WrTag(PropCtx& c) {
    c.object.tag = c.Value();
}

// clang-format off
constexpr PropRow kCommonRows[] = {
    {u"位置", RdPosition, WrPosition},
    {u"大きさ", RdSize, WrSize},
    {u"縦", RdTop, WrTop},
    {u"横", RdLeft, WrLeft},
    {u"幅", RdWidth, WrWidth},
    {u"高さ", RdHeight, WrHeight},
    {u"名前", RdCaption, WrCaption},
    {u"位置と大きさ", RdGeometry, WrGeometry},
    {u"相対位置", RdAnchor, WrAnchor},
    {u"内容", RdContent, WrContent},
    {u"表示", RdVisible, WrVisible},
    {u"有効", RdEnabled, WrEnabled},
    {u"色", RdFore, WrFore},
    {u"背景", RdBack, WrBack},
    {u"透明色", RdMask, WrMask},
    {u"絵", RdPicture, WrPicture},
    {u"イメージ", RdImageHandle, nullptr},
    {u"タブインデックス", RdTabIndex, WrTabIndex},
    {u"タブ移動", RdTabStop, WrTabStop},
    {u"フォント名", RdFontName, WrFontName},
    {u"フォントサイズ", RdFontSize, WrFontSize},
    {u"文字セット", RdCharset, WrCharset},
    {u"太字", RdFontFlag<&QFont::bold, &QFont::setBold>, WrFontFlag<&QFont::bold, &QFont::setBold>},
    {u"斜体", RdFontFlag<&QFont::italic, &QFont::setItalic>, WrFontFlag<&QFont::italic, &QFont::setItalic>},
    {u"下線", RdFontFlag<&QFont::underline, &QFont::setUnderline>, WrFontFlag<&QFont::underline, &QFont::setUnderline>},
    {u"取り消し線", RdFontFlag<&QFont::strikeOut, &QFont::setStrikeOut>, WrFontFlag<&QFont::strikeOut, &QFont::setStrikeOut>},
    {u"マウスカーソル", RdCursor, WrCursor},
    {u"ヒント", RdTip, WrTip},
    {u"ハンドル", RdHandle, nullptr},
    {u"ＤＣハンドル,コンテキストハンドル", RdHandle, nullptr},
    {u"オブジェクト名", RdObjectName, nullptr},
    {u"オブジェクト数", RdObjectCount, nullptr},
    {u"オブジェクト番号", RdObjectNumber, nullptr},
    {u"ドラッグ＆ドロップ", RdDrop, WrDrop},
    {u"配置", RdDock, WrDock},
    {u"表示場所", RdContainer, WrContainer},
    {u"階層", nullptr, WrZOrder},
    {u"情報", RdTag, WrTag},
};
// clang-format on

} // namespace

// The rows are static, so the PropTable pointers into them stay valid. Rows without a write
// function report read-only, and the "階層" row is write-only.
std::span<const PropRow> CommonProperties() {
    return kCommonRows;
}

} // namespace kvs::props
