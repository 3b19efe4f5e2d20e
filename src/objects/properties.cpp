// Properties of windows and controls by their Japanese names: the common properties, the
// window properties and each standard kind's own, as tables of (names, read, write).
#include "model/variables.h"
#include "objects/kvs_window.h"
#include "objects/object_layer.h"
#include "resources/resource_lookup.h"
#include "runtime/analysis.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/numerics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStorageInfo>
#include <QSystemTrayIcon>
#include <QTextBlock>
#include <QTimer>
#include <string_view>

using namespace Qt::StringLiterals;

namespace kvs {
namespace {

constexpr int kCursorNames = 207;
constexpr int kDriveNames = 105;

struct PropCtx {
    ObjectLayer& layer;
    Kvs* kvs;
    ScriptObject& object;
    QWidget* widget;
    const PropertyRequest* request; // writes only
    QString Value() const { return request->SetNormal; }
    double Number() const { return request->SetNum; }
    bool Truth() const { return request->SetNum != 0; }
    bool Centre() const { return request->SetPlain.trimmed() == u"中央"; }
};

using Reader = QString (*)(PropCtx&);
using Writer = void (*)(PropCtx&);

struct PropRow {
    std::u16string_view names; // forms separated by ","
    Reader read;               // null: the property can only be written
    Writer write;              // null: the property can only be read
};

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString Num(double value) {
    return num::SingleToText(float(value));
}

int Int(double value) {
    return int(qBound(-2147483648.0, std::round(value), 2147483647.0));
}

// A word of a word list, or its index number.
QString WordOf(const QStringList& words, int index) {
    return index >= 0 && index < words.size() ? words[index] : QString::number(index);
}
int IndexOfWord(const QStringList& words, const PropCtx& c) {
    // The word as written first: some words ("オフ" ...) are also names of values.
    qsizetype at = words.indexOf(c.request->SetPlain.trimmed());
    if (at < 0) at = words.indexOf(c.Value().trimmed());
    return at >= 0 ? int(at) : Int(c.Number());
}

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
const QStringList& DockSides() {
    static const QStringList w{u"なし"_s, u"上側"_s, u"下側"_s, u"左側"_s, u"右側"_s};
    return w;
}

// ---- Colours: the platform's 0x00BBGGRR, or a system colour with the high bit.
QColor ToQColor(qint64 value) {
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
    return qint64(c.red()) | qint64(c.green()) << 8 | qint64(c.blue()) << 16;
}

void SetRole(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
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
        if (w->property("kvsAutoSize").toBool()) l->adjustSize();
    } else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (w && w->isWindow())
        w->setWindowTitle(text);
}
QString TextOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() ? l->currentItem()->text() : QString();
    return CaptionOf(w);
}

// ---- Common properties
KvsWindow* Win(PropCtx& c) {
    return c.layer.CurrentWindow();
}
QPoint CentreIn(PropCtx& c) {
    QWidget* parent = c.widget->parentWidget();
    const QSize area = parent ? parent->size() : QSize();
    return {(area.width() - c.widget->width()) / 2, (area.height() - c.widget->height()) / 2};
}

QString RdPosition(PropCtx& c) {
    return QString::number(c.widget->x()) + u',' + QString::number(c.widget->y());
}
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
    return RdPosition(c) + u',' + RdSize(c);
}
void WrGeometry(PropCtx& c) {
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() < 3) return;
    const int x = Int(num::ToNumber(v[0])), y = Int(num::ToNumber(v[1]));
    const int w = Int(num::ToNumber(v[2]));
    const bool combo = qobject_cast<QComboBox*>(c.widget) != nullptr;
    const int h = combo || v.size() < 4 ? c.widget->height() : Int(num::ToNumber(v[3]));
    c.widget->setGeometry(x, y, qMax(0, w), qMax(0, h));
}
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
void WrAnchor(PropCtx& c) {
    KvsWindow* w = c.object.window;
    if (!w) return;
    w->CollObjAnchor.erase(c.object.id);
    if (c.request->SetPlain.trimmed().isEmpty()) return;
    QStringList v = c.layer.ListValues(*c.request);
    if (v.size() == 1 && FindNextSeparator(c.Value(), 0, true) < 0) v = {c.Value()};
    Anchor a;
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
void WrContent(PropCtx& c) {
    QWidget* w = c.widget;
    const QString v = c.Value();
    // Text boxes take less than 64 KB.
    const bool textBox = c.object.kind == Kind::Text || c.object.kind == Kind::MultiText;
    if (textBox && v.size() >= 65536) {
        if (c.kvs)
            c.kvs->ReportErrorText(QStringLiteral("64KB以上の内容は代入できません"), 999,
                                   kIconError);
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(v);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        e->setPlainText(v);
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
    if (c.object.foreColour >= 0) return ColourToText(c.object.foreColour);
    return ColourToText(FromQColor(c.widget->palette().color(QPalette::WindowText)));
}
void WrFore(PropCtx& c) {
    if (!c.kvs) return;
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
    if (auto* b = qobject_cast<QPushButton*>(c.widget))
        b->setFlat(false), b->setAutoFillBackground(true);
    if (auto* w = qobject_cast<KvsWindow*>(c.widget)) w->BackColour = c.object.backColour;
}
QString RdMask(PropCtx& c) {
    return c.object.maskColour < 0 ? QStringLiteral("0") : ColourToText(c.object.maskColour);
}
void WrMask(PropCtx& c) {
    if (!c.kvs) return;
    c.object.maskColour = c.kvs->ParseColour(c.request->SetPlain);
}
QString RdPicture(PropCtx& c) {
    return c.object.pictureFile;
}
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
    if (auto* p = qobject_cast<PictureBox*>(c.widget))
        return QString::number(p->Backing.cacheKey());
    if (auto* w = qobject_cast<KvsWindow*>(c.widget)) return QString::number(w->Backing.cacheKey());
    return QStringLiteral("0");
}
QString RdTabIndex(PropCtx& c) {
    return QString::number(c.object.tabIndex);
}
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
    if (c.Number() <= 0) return;
    QFont f = c.widget->font();
    f.setPointSizeF(c.Number());
    c.widget->setFont(f);
}
QString RdCharset(PropCtx& c) {
    return c.widget->property("kvsCharset").isValid() ? c.widget->property("kvsCharset").toString()
                                                      : QStringLiteral("128");
}
void WrCharset(PropCtx& c) {
    c.widget->setProperty("kvsCharset", QString::number(Int(c.Number())));
}
template <bool (QFont::*Get)() const, void (QFont::*Set)(bool)> QString RdFontFlag(PropCtx& c) {
    return Flag((c.widget->font().*Get)());
}
template <bool (QFont::*Get)() const, void (QFont::*Set)(bool)> void WrFontFlag(PropCtx& c) {
    QFont f = c.widget->font();
    (f.*Set)(c.Truth());
    c.widget->setFont(f);
}
Qt::CursorShape CursorShapeOf(int n) {
    static const Qt::CursorShape kShapes[] = {
        Qt::ArrowCursor,       Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,       Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor,   Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor,   Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor,
        Qt::PointingHandCursor};
    return n >= 0 && n < int(std::size(kShapes)) ? kShapes[n] : Qt::ArrowCursor;
}
QString RdCursor(PropCtx& c) {
    return c.object.cursorNumber == 99 ? c.object.cursorFile
                                       : QString::number(c.object.cursorNumber);
}
void WrCursor(PropCtx& c) {
    const QString v = c.Value().trimmed();
    int n = num::IsNumeric(v) ? Int(num::ToNumber(v)) : LookupResourceNumber(kCursorNames, v);
    if (n < 0 && QFileInfo::exists(QString(v).replace(u'\\', u'/'))) {
        QPixmap pixmap(QString(v).replace(u'\\', u'/'));
        c.widget->setCursor(QCursor(pixmap));
        c.object.cursorFile = v;
        c.object.cursorNumber = 99;
        return;
    }
    if (n < 0) n = 0;
    c.object.cursorNumber = n;
    if (n == 0)
        c.widget->unsetCursor();
    else
        c.widget->setCursor(CursorShapeOf(n));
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
    c.object.oleDrop = Int(c.Number());
    c.widget->setAcceptDrops(c.object.oleDrop != 0);
}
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
QString RdDock(PropCtx& c) {
    return WordOf(DockSides(), c.object.dock);
}
void WrDock(PropCtx& c) {
    c.object.dock = qBound(0, IndexOfWord(DockSides(), c), 4);
    ApplyDock(c.object, c.widget);
}
QString RdContainer(PropCtx& c) {
    QWidget* parent = c.widget->parentWidget();
    return parent ? c.layer.ObjectNameOf(c.layer.IdOfWidget(parent)) : QString();
}
void WrContainer(PropCtx& c) {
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

// ---- Windows (screen pixels)
KvsWindow* W(PropCtx& c) {
    return static_cast<KvsWindow*>(c.widget);
}
QRect ScreenArea(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
QPoint CentreOnScreen(QWidget* w) {
    const QRect area = ScreenArea(w);
    const QRect frame = w->frameGeometry();
    return {area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2};
}
QSize FrameExtra(QWidget* w) {
    return w->frameGeometry().size() - w->size();
}
QString WRdLeft(PropCtx& c) {
    return QString::number(c.widget->frameGeometry().x());
}
void WWrLeft(PropCtx& c) {
    c.widget->move(c.Centre() ? CentreOnScreen(c.widget).x() : Int(c.Number()),
                   c.widget->frameGeometry().y());
}
QString WRdTop(PropCtx& c) {
    return QString::number(c.widget->frameGeometry().y());
}
void WWrTop(PropCtx& c) {
    c.widget->move(c.widget->frameGeometry().x(),
                   c.Centre() ? CentreOnScreen(c.widget).y() : Int(c.Number()));
}
QString WRdWidth(PropCtx& c) {
    return QString::number(c.widget->frameGeometry().width());
}
void WWrWidth(PropCtx& c) {
    c.widget->resize(qMax(1, Int(c.Number()) - FrameExtra(c.widget).width()), c.widget->height());
}
QString WRdHeight(PropCtx& c) {
    return QString::number(c.widget->frameGeometry().height());
}
void WWrHeight(PropCtx& c) {
    c.widget->resize(c.widget->width(), qMax(1, Int(c.Number()) - FrameExtra(c.widget).height()));
}
QString WRdClientWidth(PropCtx& c) {
    return QString::number(c.widget->width());
}
void WWrClientWidth(PropCtx& c) {
    c.widget->resize(qMax(1, Int(c.Number())), c.widget->height());
}
QString WRdClientHeight(PropCtx& c) {
    return QString::number(c.widget->height());
}
void WWrClientHeight(PropCtx& c) {
    c.widget->resize(c.widget->width(), qMax(1, Int(c.Number())));
}
QString WRdPosition(PropCtx& c) {
    return WRdLeft(c) + u',' + WRdTop(c);
}
void WWrPosition(PropCtx& c) {
    if (c.Centre()) {
        c.widget->move(CentreOnScreen(c.widget));
        return;
    }
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() >= 2) c.widget->move(Int(num::ToNumber(v[0])), Int(num::ToNumber(v[1])));
}
QString WRdSize(PropCtx& c) {
    return WRdWidth(c) + u',' + WRdHeight(c);
}
void WWrSize(PropCtx& c) {
    const QString word = c.request->SetPlain.trimmed();
    if (word == u"最大化") return c.widget->setWindowState(Qt::WindowMaximized);
    if (word == u"最小化") return c.widget->setWindowState(Qt::WindowMinimized);
    if (word == u"標準") return c.widget->setWindowState(Qt::WindowNoState);
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() < 2) return;
    const QSize extra = FrameExtra(c.widget);
    c.widget->resize(qMax(1, Int(num::ToNumber(v[0])) - extra.width()),
                     qMax(1, Int(num::ToNumber(v[1])) - extra.height()));
}
QString WRdClientSize(PropCtx& c) {
    return WRdClientWidth(c) + u',' + WRdClientHeight(c);
}
void WWrClientSize(PropCtx& c) {
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() >= 2)
        c.widget->resize(qMax(1, Int(num::ToNumber(v[0]))), qMax(1, Int(num::ToNumber(v[1]))));
}
const QStringList& WindowStates() {
    static const QStringList w{u"標準"_s, u"最小化"_s, u"最大化"_s};
    return w;
}
int StateNumber(QWidget* w) {
    if (w->windowState() & Qt::WindowMinimized) return 1;
    if (w->windowState() & Qt::WindowMaximized) return 2;
    return 0;
}
void SetStateNumber(QWidget* w, int n) {
    w->setWindowState(n == 1   ? Qt::WindowMinimized
                      : n == 2 ? Qt::WindowMaximized
                               : Qt::WindowNoState);
}
QString WRdState(PropCtx& c) {
    return WordOf(WindowStates(), StateNumber(c.widget));
}
void WWrState(PropCtx& c) {
    SetStateNumber(c.widget, IndexOfWord(WindowStates(), c));
}
QString WRdGeometry(PropCtx& c) {
    return WRdPosition(c) + u',' + WRdSize(c) + u',' + QString::number(StateNumber(c.widget));
}
void WWrGeometry(PropCtx& c) {
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() < 4) return;
    const QSize extra = FrameExtra(c.widget);
    c.widget->move(Int(num::ToNumber(v[0])), Int(num::ToNumber(v[1])));
    c.widget->resize(qMax(1, Int(num::ToNumber(v[2])) - extra.width()),
                     qMax(1, Int(num::ToNumber(v[3])) - extra.height()));
    if (v.size() >= 5) SetStateNumber(c.widget, Int(num::ToNumber(v[4])));
}
const QStringList& WindowKinds() {
    static const QStringList w{u"標準"_s,   u"固定"_s,       u"縁無し"_s,
                               u"ツール"_s, u"固定ツール"_s, u"フルスクリーン"_s};
    return w;
}
QString WRdKind(PropCtx& c) {
    return WordOf(WindowKinds(), W(c)->KindNumber);
}
void WWrKind(PropCtx& c) {
    W(c)->ApplyKind(qBound(0, IndexOfWord(WindowKinds(), c), 5));
}
QString WRdIcon(PropCtx& c) {
    return W(c)->IconFile;
}
void WWrIcon(PropCtx& c) {
    QStringList v = c.layer.ListValues(*c.request);
    if (v.isEmpty()) v = {c.Value()};
    const QString file = v[0].trimmed();
    W(c)->IconFile = file;
    c.widget->setWindowIcon(file.isEmpty() ? QIcon() : QIcon(QString(file).replace(u'\\', u'/')));
}
QString WRdRedraw(PropCtx& c) {
    return Flag(c.object.autoRedraw);
}
void WWrRedraw(PropCtx& c) {
    c.object.autoRedraw = c.Truth();
}
QString WRdClip(PropCtx& c) {
    return Flag(c.widget->property("kvsClip").toBool());
}
void WWrClip(PropCtx& c) {
    c.widget->setProperty("kvsClip", c.Truth());
}
QString RdDrawMode(PropCtx& c) {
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
QString WRdOpacity(PropCtx& c) {
    return W(c)->Prop.value(QStringLiteral("透明度"), QStringLiteral("0"));
}
void WWrOpacity(PropCtx& c) {
    const double n = qBound(0.0, c.Number(), 100.0);
    W(c)->Prop.insert(QStringLiteral("透明度"), Num(n));
    c.widget->setWindowOpacity(1.0 - n / 100.0);
}
void ReshowWithFlag(QWidget* w, Qt::WindowType flag, bool on) {
    const bool shown = w->isVisible();
    w->setWindowFlag(flag, on);
    if (shown) w->show();
}
QString WRdTopmost(PropCtx& c) {
    return Flag(W(c)->Prop.value(QStringLiteral("最前面")) == u"1");
}
void WWrTopmost(PropCtx& c) {
    W(c)->Prop.insert(QStringLiteral("最前面"), Flag(c.Truth()));
    ReshowWithFlag(c.widget, Qt::WindowStaysOnTopHint, c.Truth());
}
const QStringList& InitialStates() {
    static const QStringList w{u"標準"_s, u"中央"_s, u"最大化"_s, u"最小化"_s};
    return w;
}
QString WRdInitial(PropCtx& c) {
    return WordOf(InitialStates(), W(c)->Prop.value(QStringLiteral("初期状態")).toInt());
}
void WWrInitial(PropCtx& c) {
    W(c)->Prop.insert(QStringLiteral("初期状態"), QString::number(IndexOfWord(InitialStates(), c)));
}
QString WRdShaped(PropCtx& c) {
    return Flag(W(c)->Prop.value(QStringLiteral("変形")) == u"1");
}
void WWrShaped(PropCtx& c) {
    KvsWindow* w = W(c);
    if (!c.Truth()) {
        w->Prop.insert(QStringLiteral("変形"), QStringLiteral("0"));
        w->clearMask();
        return;
    }
    if (QFileInfo(w->PictureFile).suffix().compare(u"jpg", Qt::CaseInsensitive) == 0) {
        if (c.kvs)
            c.kvs->ReportErrorText(
                QStringLiteral(
                    "「変形」設定項目を利用する場合は、「絵」設定項目にJPEG形式は指定できません。"),
                999, kIconInformation);
        return;
    }
    if (w->KindNumber != 2) w->ApplyKind(2);
    w->Prop.insert(QStringLiteral("変形"), QStringLiteral("1"));
    if (!w->Backing.isNull()) w->setMask(QPixmap::fromImage(w->Backing).createHeuristicMask());
}
QString WRdLock(PropCtx& c) {
    return Flag(c.widget->property("kvsLock").toBool());
}
void WWrLock(PropCtx& c) {
    c.widget->setProperty("kvsLock", c.Truth());
    c.widget->setUpdatesEnabled(!c.Truth());
    if (!c.Truth()) c.widget->update();
}
QString RdScale(PropCtx& c) {
    return WordOf(Scales(), c.object.scale);
}
void WrScale(PropCtx& c) {
    c.object.scale = IndexOfWord(Scales(), c);
}
QString WRdTaskbar(PropCtx& c) {
    return Flag(!(c.widget->windowFlags() & Qt::Tool));
}
void WWrTaskbar(PropCtx& c) {
    ReshowWithFlag(c.widget, Qt::Tool, !c.Truth());
}
QString WRdMinButton(PropCtx& c) {
    return Flag(c.widget->windowFlags() & Qt::WindowMinimizeButtonHint);
}
void WWrMinButton(PropCtx& c) {
    c.widget->setWindowFlag(Qt::CustomizeWindowHint, true);
    ReshowWithFlag(c.widget, Qt::WindowMinimizeButtonHint, c.Truth());
}
QString WRdMaxButton(PropCtx& c) {
    return Flag(c.widget->windowFlags() & Qt::WindowMaximizeButtonHint);
}
void WWrMaxButton(PropCtx& c) {
    c.widget->setWindowFlag(Qt::CustomizeWindowHint, true);
    ReshowWithFlag(c.widget, Qt::WindowMaximizeButtonHint, c.Truth());
}
QString WRdSysMenu(PropCtx& c) {
    return Flag(c.widget->windowFlags() & Qt::WindowSystemMenuHint);
}
void WWrSysMenu(PropCtx& c) {
    c.widget->setWindowFlag(Qt::CustomizeWindowHint, true);
    ReshowWithFlag(c.widget, Qt::WindowSystemMenuHint, c.Truth());
}
void WWrCaption(PropCtx& c) {
    c.widget->setWindowTitle(c.Value());
}

// clang-format off
constexpr PropRow kWindowRows[] = {
    {u"名前", RdCaption, WWrCaption},
    {u"横", WRdLeft, WWrLeft},
    {u"縦", WRdTop, WWrTop},
    {u"幅", WRdWidth, WWrWidth},
    {u"高さ", WRdHeight, WWrHeight},
    {u"中の幅", WRdClientWidth, WWrClientWidth},
    {u"中の高さ", WRdClientHeight, WWrClientHeight},
    {u"位置", WRdPosition, WWrPosition},
    {u"大きさ", WRdSize, WWrSize},
    {u"中の大きさ", WRdClientSize, WWrClientSize},
    {u"状態", WRdState, WWrState},
    {u"位置と大きさ", WRdGeometry, WWrGeometry},
    {u"種類", WRdKind, WWrKind},
    {u"アイコン", WRdIcon, WWrIcon},
    {u"再描画", WRdRedraw, WWrRedraw},
    {u"オブジェクト再描画", WRdClip, WWrClip},
    {u"描画モード", RdDrawMode, WrDrawMode},
    {u"描画スタイル", RdDrawStyle, WrDrawStyle},
    {u"塗りつぶしスタイル", RdFillStyle, WrFillStyle},
    {u"透明度", WRdOpacity, WWrOpacity},
    {u"最前面", WRdTopmost, WWrTopmost},
    {u"初期状態", WRdInitial, WWrInitial},
    {u"変形", WRdShaped, WWrShaped},
    {u"描画ロック", WRdLock, WWrLock},
    {u"座標", RdScale, WrScale},
    {u"タスクバー表示", WRdTaskbar, WWrTaskbar},
    {u"最小化ボタン", WRdMinButton, WWrMinButton},
    {u"最大化ボタン", WRdMaxButton, WWrMaxButton},
    {u"システムメニュー", WRdSysMenu, WWrSysMenu},
};
// clang-format on

// ---- Buttons
QString RdDefault(PropCtx& c) {
    return Flag(static_cast<QPushButton*>(c.widget)->isDefault());
}
void WrDefault(PropCtx& c) {
    static_cast<QPushButton*>(c.widget)->setDefault(c.Truth());
}
QString RdCancel(PropCtx& c) {
    return Flag(c.widget->property("kvsCancel").toBool());
}
void WrCancel(PropCtx& c) {
    c.widget->setProperty("kvsCancel", c.Truth());
}
constexpr PropRow kButtonRows[] = {
    {u"エンター", RdDefault, WrDefault},
    {u"キャンセル", RdCancel, WrCancel},
};

// ---- Text boxes: QLineEdit (single line) or QPlainTextEdit (several lines)
QLineEdit* Line(PropCtx& c) {
    return qobject_cast<QLineEdit*>(c.widget);
}
QPlainTextEdit* Multi(PropCtx& c) {
    return qobject_cast<QPlainTextEdit*>(c.widget);
}
QString RdPassword(PropCtx& c) {
    return c.object.mask;
}
void WrPassword(PropCtx& c) {
    c.object.mask = c.Value().left(1);
    if (QLineEdit* e = Line(c))
        e->setEchoMode(c.object.mask.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}
QString RdLength(PropCtx& c) {
    return QString::number(TextOf(c.widget).size());
}
QString RdSelected(PropCtx& c) {
    if (QLineEdit* e = Line(c)) return e->selectedText();
    if (QPlainTextEdit* e = Multi(c))
        return e->textCursor().selectedText().replace(QChar(0x2029), u"\r\n"_s);
    return QString();
}
void WrSelected(PropCtx& c) {
    if (QLineEdit* e = Line(c))
        e->insert(c.Value());
    else if (QPlainTextEdit* e = Multi(c))
        e->insertPlainText(c.Value());
}
QString RdSelStart(PropCtx& c) {
    if (QLineEdit* e = Line(c))
        return QString::number(e->hasSelectedText() ? e->selectionStart() : e->cursorPosition());
    if (QPlainTextEdit* e = Multi(c)) return QString::number(e->textCursor().selectionStart());
    return QStringLiteral("0");
}
void WrSelStart(PropCtx& c) {
    const int at = qMax(0, Int(c.Number()));
    if (QLineEdit* e = Line(c))
        e->setCursorPosition(at);
    else if (QPlainTextEdit* e = Multi(c)) {
        QTextCursor cursor = e->textCursor();
        cursor.setPosition(qMin(at, e->document()->characterCount() - 1));
        e->setTextCursor(cursor);
    }
}
QString RdSelLength(PropCtx& c) {
    return QString::number(RdSelected(c).size());
}
void WrSelLength(PropCtx& c) {
    const int length = qMax(0, Int(c.Number()));
    if (QLineEdit* e = Line(c))
        e->setSelection(e->cursorPosition(), length);
    else if (QPlainTextEdit* e = Multi(c)) {
        QTextCursor cursor = e->textCursor();
        const int start = cursor.selectionStart();
        cursor.setPosition(start);
        cursor.setPosition(qMin(start + length, e->document()->characterCount() - 1),
                           QTextCursor::KeepAnchor);
        e->setTextCursor(cursor);
    }
}
QString RdCurrentLine(PropCtx& c) {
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
    c.object.imeMode = IndexOfWord(ImeModes(), c);
    // Off, disabled and the half-width modes take no input method.
    const int m = c.object.imeMode;
    c.widget->setAttribute(Qt::WA_InputMethodEnabled, !(m == 2 || m == 3 || m == 8));
}
QString RdWrap(PropCtx& c) {
    if (QPlainTextEdit* e = Multi(c)) return Flag(e->lineWrapMode() != QPlainTextEdit::NoWrap);
    return QStringLiteral("0");
}
void WrWrap(PropCtx& c) {
    QPlainTextEdit* e = Multi(c);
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

// ---- Picture boxes
QString RdAutoSize(PropCtx& c) {
    return Flag(c.object.autoSize);
}
void WrAutoSize(PropCtx& c) {
    c.object.autoSize = c.Truth();
    c.widget->setProperty("kvsAutoSize", c.object.autoSize);
    if (auto* p = qobject_cast<PictureBox*>(c.widget)) {
        if (c.object.autoSize && !p->Picture.isNull()) p->resize(p->Picture.size());
    } else if (auto* l = qobject_cast<QLabel*>(c.widget); l && c.object.autoSize) {
        l->adjustSize();
    }
}
QString RdBorder(PropCtx& c) {
    return QString::number(c.object.borderStyle);
}
void WrBorder(PropCtx& c) {
    c.object.borderStyle = Int(c.Number());
    c.widget->setProperty("kvsBorder", c.object.borderStyle);
    c.widget->update();
}
QString RdAutoRedraw(PropCtx& c) {
    return Flag(c.object.autoRedraw);
}
void WrAutoRedraw(PropCtx& c) {
    c.object.autoRedraw = c.Truth();
}
constexpr PropRow kPictureRows[] = {
    {u"自動調整", RdAutoSize, WrAutoSize},
    {u"枠", RdBorder, WrBorder},
    {u"再描画", RdAutoRedraw, WrAutoRedraw},
    {u"描画モード", RdDrawMode, WrDrawMode},
    {u"描画スタイル", RdDrawStyle, WrDrawStyle},
    {u"塗りつぶしスタイル", RdFillStyle, WrFillStyle},
    {u"座標", RdScale, WrScale},
};

// ---- Lists (list boxes and both combo boxes)
QListWidget* ListBox(PropCtx& c) {
    return qobject_cast<QListWidget*>(c.widget);
}
QComboBox* Combo(PropCtx& c) {
    return qobject_cast<QComboBox*>(c.widget);
}
QString RdCount(PropCtx& c) {
    if (QListWidget* l = ListBox(c)) return QString::number(l->count());
    if (QComboBox* b = Combo(c)) return QString::number(b->count());
    return QStringLiteral("0");
}
QString RdIndex(PropCtx& c) {
    if (QListWidget* l = ListBox(c)) return QString::number(l->currentRow());
    if (QComboBox* b = Combo(c)) return QString::number(b->currentIndex());
    return QStringLiteral("-1");
}
void WrIndex(PropCtx& c) {
    const int at = Int(c.Number());
    if (QListWidget* l = ListBox(c))
        l->setCurrentRow(at < l->count() ? at : -1);
    else if (QComboBox* b = Combo(c))
        b->setCurrentIndex(at < b->count() ? at : -1);
}
QString RdSorted(PropCtx& c) {
    if (QListWidget* l = ListBox(c)) return Flag(l->isSortingEnabled());
    return QStringLiteral("0");
}
void WrNothing(PropCtx&) {}
QString RdMulti(PropCtx& c) {
    if (QListWidget* l = ListBox(c))
        return Flag(l->selectionMode() == QAbstractItemView::MultiSelection ||
                    l->selectionMode() == QAbstractItemView::ExtendedSelection);
    return QStringLiteral("0");
}
QStringList Items(PropCtx& c) {
    QStringList items;
    if (QListWidget* l = ListBox(c))
        for (int i = 0; i < l->count(); ++i)
            items.append(l->item(i)->text());
    if (QComboBox* b = Combo(c))
        for (int i = 0; i < b->count(); ++i)
            items.append(b->itemText(i));
    return items;
}
QString RdItems(PropCtx& c) {
    return Items(c).join(u',');
}
void WrItems(PropCtx& c) {
    QString value = c.Value();
    value.replace(u'、', u',').replace(u'，', u',');
    QStringList raw = value.contains(u"\r\n") ? value.split(u"\r\n"_s) : SplitListRaw(value);
    if (value.isEmpty()) raw.clear();
    QStringList items;
    for (const QString& item : raw)
        items.append(UnescapeListItem(item));
    c.widget->setEnabled(false);
    if (QListWidget* l = ListBox(c)) {
        l->clear();
        l->addItems(items);
        if (l->count()) l->setCurrentRow(0);
    } else if (QComboBox* b = Combo(c)) {
        b->clear();
        b->addItems(items);
        if (b->count()) b->setCurrentIndex(0);
    }
    c.widget->setEnabled(true);
}
void WrSelection(PropCtx& c) {
    const QStringList items = SplitListRaw(c.Value());
    for (const QString& item : items) {
        if (QListWidget* l = ListBox(c)) {
            const auto found = l->findItems(UnescapeListItem(item), Qt::MatchExactly);
            if (!found.isEmpty()) {
                l->setCurrentItem(found.first());
                found.first()->setSelected(true);
            }
        } else if (QComboBox* b = Combo(c)) {
            const int at = b->findText(UnescapeListItem(item));
            if (at >= 0) b->setCurrentIndex(at);
        }
    }
}
QString RdEmpty(PropCtx&) {
    return QString();
}
constexpr PropRow kListRows[] = {
    {u"数,個数", RdCount, nullptr},   {u"番号", RdIndex, WrIndex},
    {u"ソート", RdSorted, WrNothing}, {u"複数選択", RdMulti, WrNothing},
    {u"一覧", RdItems, WrItems},      {u"選択一覧", RdEmpty, WrSelection},
};

// ---- Scroll bars
QScrollBar* Bar(PropCtx& c) {
    return static_cast<QScrollBar*>(c.widget);
}
bool Checked16(PropCtx& c, int& out) {
    const auto n = num::ToInt16(c.Number());
    if (!n) {
        if (c.kvs) c.kvs->ReportError(11, kIconError);
        return false;
    }
    out = *n;
    return true;
}
QString RdLarge(PropCtx& c) {
    return QString::number(Bar(c)->pageStep());
}
void WrLarge(PropCtx& c) {
    int n;
    if (Checked16(c, n)) Bar(c)->setPageStep(n);
}
QString RdSmall(PropCtx& c) {
    return QString::number(Bar(c)->singleStep());
}
void WrSmall(PropCtx& c) {
    int n;
    if (Checked16(c, n)) Bar(c)->setSingleStep(n);
}
QString RdMax(PropCtx& c) {
    return QString::number(Bar(c)->maximum());
}
void WrMax(PropCtx& c) {
    int n;
    if (Checked16(c, n)) Bar(c)->setMaximum(n);
}
QString RdMin(PropCtx& c) {
    return QString::number(Bar(c)->minimum());
}
void WrMin(PropCtx& c) {
    int n;
    if (Checked16(c, n)) Bar(c)->setMinimum(n);
}
QString RdValue(PropCtx& c) {
    return QString::number(Bar(c)->value());
}
void WrValue(PropCtx& c) {
    int n;
    if (Checked16(c, n)) Bar(c)->setValue(qMin(n, Bar(c)->maximum()));
}
constexpr PropRow kScrollRows[] = {
    {u"最大幅", RdLarge, WrLarge},    {u"最小幅", RdSmall, WrSmall},
    {u"最大値,最高値", RdMax, WrMax}, {u"最小値,最低値", RdMin, WrMin},
    {u"数字", RdValue, WrValue},
};

// ---- Check boxes and option buttons
QString RdChecked(PropCtx& c) {
    if (auto* b = qobject_cast<QCheckBox*>(c.widget))
        return QString::number(int(b->checkState() == Qt::Checked            ? 1
                                   : b->checkState() == Qt::PartiallyChecked ? 2
                                                                             : 0));
    return Flag(static_cast<QAbstractButton*>(c.widget)->isChecked());
}
void WrChecked(PropCtx& c) {
    const int n = Int(c.Number());
    if (auto* b = qobject_cast<QCheckBox*>(c.widget)) {
        b->setCheckState(n == 1 ? Qt::Checked : n == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        return;
    }
    static_cast<QAbstractButton*>(c.widget)->setChecked(n != 0);
}
constexpr PropRow kCheckRows[] = {{u"チェック", RdChecked, WrChecked}};

// ---- Images
QString RdStretch(PropCtx& c) {
    return Flag(c.object.stretch);
}
void WrStretch(PropCtx& c) {
    c.object.stretch = c.Truth();
    static_cast<QLabel*>(c.widget)->setScaledContents(c.object.stretch);
}
constexpr PropRow kImageRows[] = {{u"拡大縮小", RdStretch, WrStretch}};

// ---- Timers (no common properties)
QTimer* TimerOf(PropCtx& c) {
    return qobject_cast<QTimer*>(c.object.object);
}
QString RdInterval(PropCtx& c) {
    return QString::number(TimerOf(c)->property("kvsInterval").toInt());
}
void WrInterval(PropCtx& c) {
    const double n = c.Number();
    if (n > 60000) {
        if (c.kvs)
            c.kvs->ReportErrorText(QStringLiteral("タイマーの間隔は、１分以下です。"), 999,
                                   kIconWarning);
        return;
    }
    if (n < 0) {
        if (c.kvs)
            c.kvs->ReportErrorText(QStringLiteral("間隔の値が正しくありません。"), 999,
                                   kIconWarning);
        return;
    }
    QTimer* t = TimerOf(c);
    const int ms = Int(n);
    t->setProperty("kvsInterval", ms);
    t->setInterval(ms);
    // A timer with interval 0 does not tick.
    if (ms == 0)
        t->stop();
    else if (t->property("kvsEnabled").toBool())
        t->start();
}
QString RdTimerEnabled(PropCtx& c) {
    return Flag(TimerOf(c)->property("kvsEnabled").toBool());
}
void WrTimerEnabled(PropCtx& c) {
    QTimer* t = TimerOf(c);
    t->setProperty("kvsEnabled", c.Truth());
    if (c.Truth() && t->property("kvsInterval").toInt() > 0)
        t->start();
    else
        t->stop();
}
constexpr PropRow kTimerRows[] = {
    {u"時間,間隔", RdInterval, WrInterval},
    {u"有効", RdTimerEnabled, WrTimerEnabled},
};

// ---- Labels
QLabel* Lbl(PropCtx& c) {
    return static_cast<QLabel*>(c.widget);
}
QString RdTransparent(PropCtx& c) {
    return Flag(!c.widget->autoFillBackground());
}
void WrTransparent(PropCtx& c) {
    c.widget->setAutoFillBackground(Int(c.Number()) != 1);
}
const QStringList& Alignments() {
    static const QStringList w{u"左"_s, u"右"_s, u"中央"_s};
    return w;
}
QString RdAlign(PropCtx& c) {
    const Qt::Alignment a = Lbl(c)->alignment();
    return WordOf(Alignments(), (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 2 : 0);
}
void WrAlign(PropCtx& c) {
    const int n = IndexOfWord(Alignments(), c);
    Lbl(c)->setAlignment((n == 1   ? Qt::AlignRight
                          : n == 2 ? Qt::AlignHCenter
                                   : Qt::AlignLeft) |
                         Qt::AlignTop);
}
QString RdAccessKey(PropCtx& c) {
    return Flag(c.object.accessKey);
}
void WrAccessKey(PropCtx& c) {
    c.object.accessKey = c.Truth();
}
QString RdWordWrap(PropCtx& c) {
    return Flag(Lbl(c)->wordWrap());
}
void WrWordWrap(PropCtx& c) {
    Lbl(c)->setWordWrap(c.Truth());
}
constexpr PropRow kLabelRows[] = {
    {u"透明化", RdTransparent, WrTransparent}, {u"自動調整", RdAutoSize, WrAutoSize},
    {u"表示位置", RdAlign, WrAlign},           {u"アクセスキー", RdAccessKey, WrAccessKey},
    {u"折り返し", RdWordWrap, WrWordWrap},
};

// ---- Shapes
ShapeWidget* Shp(PropCtx& c) {
    return static_cast<ShapeWidget*>(c.widget);
}
const QStringList& Shapes() {
    static const QStringList w{u"長方形"_s, u"正方形"_s, u"楕円"_s, u"円"_s, u"丸めの長方形"_s};
    return w;
}
QString RdShape(PropCtx& c) {
    return WordOf(Shapes(), Shp(c)->Shape == 5 ? 4 : Shp(c)->Shape);
}
void WrShape(PropCtx& c) {
    Shp(c)->Shape = qBound(0, IndexOfWord(Shapes(), c), 5);
    Shp(c)->update();
}
QString RdLineWidth(PropCtx& c) {
    return QString::number(Shp(c)->LineWidth);
}
void WrLineWidth(PropCtx& c) {
    Shp(c)->LineWidth = qMax(0, Int(c.Number()));
    Shp(c)->update();
}
QString RdLineColour(PropCtx& c) {
    return ColourToText(c.object.lineColour);
}
void WrLineColour(PropCtx& c) {
    if (!c.kvs) return;
    c.object.lineColour = c.kvs->ParseColour(c.request->SetPlain);
    Shp(c)->LineColour = ToQColor(c.object.lineColour);
    Shp(c)->update();
}
QString RdLineStyle(PropCtx& c) {
    return QString::number(Shp(c)->LineStyle);
}
void WrLineStyle(PropCtx& c) {
    Shp(c)->LineStyle = Int(c.Number());
    Shp(c)->update();
}
constexpr PropRow kShapeRows[] = {
    {u"形", RdShape, WrShape},
    {u"線の太さ", RdLineWidth, WrLineWidth},
    {u"線の色", RdLineColour, WrLineColour},
    {u"線の種類", RdLineStyle, WrLineStyle},
};

// ---- Folder lists (QListWidget of the folders in a folder) and drive lists (mounts)
QString RdFolder(PropCtx& c) {
    return c.widget->property("kvsFolder").toString();
}
void WrFolder(PropCtx& c) {
    const QString path = QDir::cleanPath(QString(c.Value()).replace(u'\\', u'/'));
    if (!QFileInfo(path).isDir()) return;
    c.widget->setProperty("kvsFolder", path);
    auto* l = static_cast<QListWidget*>(c.widget);
    l->clear();
    for (const QString& name : QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        l->addItem(name);
}
QString RdDrive(PropCtx& c) {
    return static_cast<QComboBox*>(c.widget)->currentText();
}
void WrDrive(PropCtx& c) {
    auto* b = static_cast<QComboBox*>(c.widget);
    const int at = b->findText(c.Value());
    if (at >= 0) b->setCurrentIndex(at);
}
constexpr PropRow kFolderRows[] = {
    {u"個数", RdCount, nullptr}, {u"番号", RdIndex, WrIndex}, {u"フォルダ", RdFolder, WrFolder}};
constexpr PropRow kDriveRows[] = {
    {u"個数", RdCount, nullptr}, {u"番号", RdIndex, WrIndex}, {u"ドライブ", RdDrive, WrDrive}};

// ---- Drives: the information of a mounted file system, by the member names that the
// Japanese names translate to.
QStorageInfo DriveOf(PropCtx& c) {
    return QStorageInfo(c.object.object->property("kvsPath").toString());
}
QString RdTotalSize(PropCtx& c) {
    return QString::number(DriveOf(c).bytesTotal());
}
QString RdFreeSpace(PropCtx& c) {
    return QString::number(DriveOf(c).bytesAvailable());
}
QString RdVolumeName(PropCtx& c) {
    return DriveOf(c).name();
}
QString RdFileSystem(PropCtx& c) {
    return QString::fromUtf8(DriveOf(c).fileSystemType());
}
QString RdIsReady(PropCtx& c) {
    return Flag(DriveOf(c).isReady());
}
QString RdDriveLetter(PropCtx& c) {
    return DriveOf(c).rootPath();
}
QString RdDriveType(PropCtx& c) {
    // 1 removable, 2 fixed, 3 network, 4 optical, 5 memory
    const QByteArray type = DriveOf(c).fileSystemType();
    if (type.startsWith("nfs") || type == "cifs" || type == "smb3" || type.startsWith("fuse.sshfs"))
        return QStringLiteral("3");
    if (type == "iso9660" || type == "udf") return QStringLiteral("4");
    if (type == "tmpfs" || type == "ramfs") return QStringLiteral("5");
    if (type == "vfat" || type == "exfat") return QStringLiteral("1");
    return QStringLiteral("2");
}
constexpr PropRow kDriveInfoRows[] = {
    {u"TotalSize", RdTotalSize, nullptr},   {u"FreeSpace", RdFreeSpace, nullptr},
    {u"VolumeName", RdVolumeName, nullptr}, {u"FileSystem", RdFileSystem, nullptr},
    {u"IsReady", RdIsReady, nullptr},       {u"DriveLetter", RdDriveLetter, nullptr},
    {u"DriveType", RdDriveType, nullptr},
};

// A property table keyed by every name form.
class PropTable {
public:
    template <size_t N> explicit PropTable(const PropRow (&rows)[N]) {
        for (const PropRow& row : rows)
            for (const QString& name :
                 QString::fromRawData(reinterpret_cast<const QChar*>(row.names.data()),
                                      qsizetype(row.names.size()))
                     .split(u','))
                byName_.insert(name, &row);
    }
    const PropRow* Find(const QString& name) const { return byName_.value(name, nullptr); }

private:
    QHash<QString, const PropRow*> byName_;
};

const PropTable* KindTable(Kind kind) {
    static const PropTable button(kButtonRows), text(kTextRows), picture(kPictureRows),
        list(kListRows), scroll(kScrollRows), check(kCheckRows), image(kImageRows),
        timer(kTimerRows), label(kLabelRows), shape(kShapeRows), folder(kFolderRows),
        drive(kDriveRows);
    switch (kind) {
    case Kind::Button:
        return &button;
    case Kind::Text:
    case Kind::MultiText:
        return &text;
    case Kind::Picture:
        return &picture;
    case Kind::List:
    case Kind::DropList:
    case Kind::EditCombo:
        return &list;
    case Kind::VScroll:
    case Kind::HScroll:
        return &scroll;
    case Kind::Check:
    case Kind::Option:
        return &check;
    case Kind::Image:
        return &image;
    case Kind::Timer:
        return &timer;
    case Kind::Label:
        return &label;
    case Kind::Shape:
        return &shape;
    case Kind::FolderList:
        return &folder;
    case Kind::DriveList:
        return &drive;
    default:
        return nullptr;
    }
}

// The row for a name in the tables of the object's kind, in the order its handler asks.
const PropRow* FindRow(const ScriptObject& object, const QString& name) {
    static const PropTable common(kCommonRows), window(kWindowRows);
    if (object.kind == Kind::Timer) return KindTable(Kind::Timer)->Find(name);
    if (object.kind == Kind::Drive) {
        static const PropTable drive(kDriveInfoRows);
        const QString member = LookupResource(kDriveNames, name);
        return drive.Find(member.isEmpty() ? name : member);
    }
    if (object.kind == Kind::Window) {
        if (const PropRow* row = window.Find(name)) return row;
        return common.Find(name);
    }
    if (object.kind == Kind::Line || object.kind == Kind::Turtle) return nullptr;
    if (const PropRow* row = common.Find(name)) return row;
    const PropTable* table = KindTable(object.kind);
    return table ? table->Find(name) : nullptr;
}

} // namespace

bool ObjectLayer::ReadProperty(quint64 id, const QString& name, QString& value,
                               bool& wrongDirection) {
    wrongDirection = false;
    ScriptObject* object = Find(id);
    if (!object) return false;
    const PropRow* row = FindRow(*object, name.trimmed());
    if (!row) {
        // A frame's unknown property reads as empty.
        if (object->kind == Kind::Frame) {
            value.clear();
            return true;
        }
        return false;
    }
    if (!row->read) {
        wrongDirection = true;
        return true;
    }
    PropCtx context{*this, kvs_, *object, object->Widget(), nullptr};
    if (!context.widget && object->kind != Kind::Timer && object->kind != Kind::Drive) return false;
    value = row->read(context);
    return true;
}

bool ObjectLayer::WriteProperty(quint64 id, const PropertyRequest& request, bool& wrongDirection) {
    wrongDirection = false;
    ScriptObject* object = Find(id);
    if (!object) return false;
    const PropRow* row = FindRow(*object, request.Koumoku);
    if (!row) return object->kind == Kind::Frame;
    if (!row->write) {
        wrongDirection = true;
        return true;
    }
    PropCtx context{*this, kvs_, *object, object->Widget(), &request};
    if (!context.widget && object->kind != Kind::Timer) return false;
    row->write(context);
    return true;
}

QStringList ObjectLayer::ListValues(const PropertyRequest& request) {
    QStringList pieces = SplitListRaw(request.SetNormal);
    if (FindNextSeparator(request.SetPlain, 0, true) >= 0 && kvs_)
        for (QString& piece : pieces)
            piece = kvs_->EvaluateValue(piece.trimmed());
    return pieces;
}

void ObjectLayer::LayOutAnchors(KvsWindow* window, QWidget* container) {
    if (!window || !container) return;
    const int W = container->width(), H = container->height();
    // Moving an object runs its resize procedure, which may delete objects and anchors.
    std::vector<quint64> ids;
    for (const auto& [id, anchor] : window->CollObjAnchor)
        ids.push_back(id);
    for (const quint64 id : ids) {
        const auto it = window->CollObjAnchor.find(id);
        if (it == window->CollObjAnchor.end()) continue;
        ScriptObject* object = Find(id);
        QWidget* widget = object ? object->Widget() : nullptr;
        if (!widget) {
            window->CollObjAnchor.erase(it);
            continue;
        }
        if (widget->parentWidget() != container) continue;
        const Anchor a = it->second;
        int x = (a.omitted & 1) ? W - widget->width() - a.right : a.left;
        int y = (a.omitted & 2) ? H - widget->height() - a.bottom : a.top;
        int width = widget->width(), height = widget->height();
        if (a.omitted & 4) {
            if (a.omitted & 1) x = widget->x();
        } else {
            width = W - x - a.right;
        }
        if (a.omitted & 8) {
            if (a.omitted & 2) y = widget->y();
        } else {
            height = H - y - a.bottom;
        }
        widget->setGeometry(x, y, qMax(0, width), qMax(0, height));
    }
    // Docked controls follow their container too.
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ScriptObject* o = Find(IdOfWidget(child)); o && o->dock) ApplyDock(*o, child);
}

bool ObjectLayer::SplitReference(const QString& text, quint64& id, QString& name) {
    if (FindOutsideBrackets(text, u"の") < 0) return false;
    qsizetype position = 0;
    id = ResolveObject(text, true, &position);
    if (!id || position < 0 || position >= text.size()) return false;
    name = text.mid(position + 1).trimmed();
    return !name.isEmpty();
}

bool ObjectLayer::GetProperty(const QString& text, QString& value) {
    const qsizetype no = FindOutsideBrackets(text, u"の");
    if (no <= 0) return false;
    const QString head = text.left(no).trimmed();
    const QString name = text.mid(no + 1).trimmed();
    if (head == u"タスクトレイ") {
        if (name == u"アイコン")
            value = trayIconFile_;
        else if (name == u"説明")
            value = trayTip_;
        else
            return false;
        return true;
    }
    quint64 id = 0;
    QString property;
    if (!SplitReference(text, id, property)) return false;
    bool wrong = false;
    if (!ReadProperty(id, property, value, wrong)) {
        KvsWindow* current = CurrentWindow();
        if (current && current->isVisible()) ReportError(102, kIconInformation, property);
        value.clear();
        return true;
    }
    if (wrong) {
        ReportError(109, kIconInformation, property);
        value.clear();
    }
    return true;
}

bool ObjectLayer::SetProperty(const QString& target, const QString& valueText) {
    const qsizetype no = FindOutsideBrackets(target, u"の");
    if (no <= 0) return false;
    const QString head = target.left(no).trimmed();
    PropertyRequest request;
    request.SetPlain = valueText;
    const auto prepare = [&] {
        const QString trimmed = valueText.trimmed();
        if (trimmed.startsWith(u'（') && trimmed.endsWith(u'）') && trimmed.size() >= 2) {
            const QString inner = trimmed.mid(1, trimmed.size() - 2);
            if (FindNextSeparator(inner, 0, true) >= 0) {
                request.SetNormal = inner;
                request.SetPlain = inner;
                return;
            }
        } else if (FindNextSeparator(trimmed, 0, true) >= 0) {
            request.SetNormal = trimmed;
            return;
        }
        request.SetNormal = kvs_ ? kvs_->EvaluateValue(valueText) : valueText;
        const QString narrowed = NarrowName(request.SetNormal);
        request.SetNum = float(num::IsNumeric(request.SetNormal) ? num::ToNumber(request.SetNormal)
                                                                 : num::LeadingNumber(narrowed));
    };
    if (head == u"タスクトレイ") {
        const QString name = target.mid(no + 1).trimmed();
        prepare();
        if (name == u"アイコン") {
            QStringList v = ListValues(request);
            trayIconFile_ = v.isEmpty() ? request.SetNormal : v[0].trimmed();
            if (tray_) tray_->setIcon(QIcon(QString(trayIconFile_).replace(u'\\', u'/')));
        } else if (name == u"説明") {
            trayTip_ = request.SetNormal.left(128);
            if (tray_) tray_->setToolTip(trayTip_);
        } else {
            ReportError(102, kIconInformation,
                        QStringLiteral("「タスクトレイ」に「") + name + u'」');
        }
        return true;
    }
    quint64 id = 0;
    QString property;
    if (!SplitReference(target, id, property)) return false;
    request.Koumoku = property;
    prepare();
    bool wrong = false;
    if (!WriteProperty(id, request, wrong)) {
        ReportError(102, kIconInformation,
                    u'「' + ObjectNameOf(id) + QStringLiteral("」に「") + property + u'」');
        return true;
    }
    if (wrong) ReportError(110, kIconInformation, property);
    return true;
}

} // namespace kvs
