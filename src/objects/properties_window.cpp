// The properties of windows; sizes and positions in screen pixels.
#include "objects/kvs_window.h"
#include "objects/property_table.h"
#include "runtime/kvs.h"
#include "text/numerics.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

KvsWindow* W(PropCtx& c) {
    // Every window row assumes the widget is a KvsWindow; the cast is not checked.
    return static_cast<KvsWindow*>(c.widget);
}
QRect ScreenArea(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QApplication::primaryScreen();
    // Falls back to the primary screen, and to a 1024x768 area when there is no screen at all.
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
QPoint CentreOnScreen(QWidget* w) {
    const QRect area = ScreenArea(w);
    const QRect frame = w->frameGeometry();
    // The frame is centred in the available area; an 800x600 frame in a 1920x1080 area at 0,0
    // lands at 560,240.
    return {area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2};
}
QSize FrameExtra(QWidget* w) {
    // This is the size of the decorations (frame size minus client size), used to turn outer sizes
    // into client sizes.
    return w->frameGeometry().size() - w->size();
}
QString WRdLeft(PropCtx& c) {
    // Left, top, width and height read the outer frame, and move() also places the frame of a
    // top-level window.
    return QString::number(c.widget->frameGeometry().x());
}
void WWrLeft(PropCtx& c) {
    // A centre request ignores the number and keeps the other coordinate.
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
    // Width is written as an outer width and turned into a client width of at least 1; an outer
    // width of 800 with 16 pixels of frame gives a client width of 784.
    W(c)->SetClientSize(
        QSize(qMax(1, Int(c.Number()) - FrameExtra(c.widget).width()), c.widget->height()));
}
QString WRdHeight(PropCtx& c) {
    return QString::number(c.widget->frameGeometry().height());
}
void WWrHeight(PropCtx& c) {
    W(c)->SetClientSize(
        QSize(c.widget->width(), qMax(1, Int(c.Number()) - FrameExtra(c.widget).height())));
}
QString WRdClientWidth(PropCtx& c) {
    return QString::number(c.widget->width());
}
void WWrClientWidth(PropCtx& c) {
    W(c)->SetClientSize(QSize(qMax(1, Int(c.Number())), c.widget->height()));
}
QString WRdClientHeight(PropCtx& c) {
    return QString::number(c.widget->height());
}
void WWrClientHeight(PropCtx& c) {
    W(c)->SetClientSize(QSize(c.widget->width(), qMax(1, Int(c.Number()))));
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
    // Fewer than two values leaves the window where it is.
    if (v.size() >= 2) c.widget->move(Int(num::ToNumber(v[0])), Int(num::ToNumber(v[1])));
}
QString WRdSize(PropCtx& c) {
    return WRdWidth(c) + u',' + WRdHeight(c);
}
void WWrSize(PropCtx& c) {
    const QString word = c.request->SetPlain.trimmed();
    // The state words are checked before the value is parsed as two numbers.
    if (word == u"最大化") return c.widget->setWindowState(Qt::WindowMaximized);
    if (word == u"最小化") return c.widget->setWindowState(Qt::WindowMinimized);
    if (word == u"標準") return c.widget->setWindowState(Qt::WindowNoState);
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() < 2) return;
    const QSize extra = FrameExtra(c.widget);
    W(c)->SetClientSize(QSize(qMax(1, Int(num::ToNumber(v[0])) - extra.width()),
                              qMax(1, Int(num::ToNumber(v[1])) - extra.height())));
}
QString WRdClientSize(PropCtx& c) {
    return WRdClientWidth(c) + u',' + WRdClientHeight(c);
}
void WWrClientSize(PropCtx& c) {
    const QStringList v = c.layer.ListValues(*c.request);
    if (v.size() >= 2)
        W(c)->SetClientSize(
            QSize(qMax(1, Int(num::ToNumber(v[0]))), qMax(1, Int(num::ToNumber(v[1])))));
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
    // Reads "left,top,width,height,state" with outer sizes and the state numbers 0, 1 and 2.
    return WRdPosition(c) + u',' + WRdSize(c) + u',' + QString::number(StateNumber(c.widget));
}
void WWrGeometry(PropCtx& c) {
    const QStringList v = c.layer.ListValues(*c.request);
    // Writes need at least four values; a fifth value, when present, sets the state last.
    if (v.size() < 4) return;
    const QSize extra = FrameExtra(c.widget);
    c.widget->move(Int(num::ToNumber(v[0])), Int(num::ToNumber(v[1])));
    W(c)->SetClientSize(QSize(qMax(1, Int(num::ToNumber(v[2])) - extra.width()),
                              qMax(1, Int(num::ToNumber(v[3])) - extra.height())));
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
    // The kind index is clamped to the six words, 0 to 5.
    W(c)->ApplyKind(qBound(0, IndexOfWord(WindowKinds(), c), 5));
}
QString WRdIcon(PropCtx& c) {
    return W(c)->IconFile;
}
void WWrIcon(PropCtx& c) {
    QStringList v = c.layer.ListValues(*c.request);
    // When list parsing yields nothing, the raw value is used as the file name. Backslashes become
    // slashes only for loading the icon; the stored name keeps them.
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
QString WRdOpacity(PropCtx& c) {
    // Stored in Prop as a transparency percentage, reading 0 when it has never been set.
    return W(c)->Prop.value(QStringLiteral("透明度"), QStringLiteral("0"));
}
void WWrOpacity(PropCtx& c) {
    const double n = qBound(0.0, c.Number(), 100.0);
    W(c)->Prop.insert(QStringLiteral("透明度"), Num(n));
    // Percent transparency becomes opacity: 0 is opaque, 100 is invisible, and 25 gives 0.75.
    c.widget->setWindowOpacity(1.0 - n / 100.0);
}
void ReshowWithFlag(QWidget* w, Qt::WindowType flag, bool on) {
    const bool shown = w->isVisible();
    // Changing window flags hides a visible window in Qt, so a window that was shown is shown
    // again.
    w->setWindowFlag(flag, on);
    if (shown) w->show();
}
QString WRdTopmost(PropCtx& c) {
    // The setting is kept in Prop; only the text "1" reads as on.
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
    // Stored in Prop as an index number; an absent entry reads as 0, which is 標準.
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
    // Only the file suffix is checked: a jpg picture is refused with an information message, and
    // the flag stays as it was.
    if (QFileInfo(w->PictureFile).suffix().compare(u"jpg", Qt::CaseInsensitive) == 0) {
        if (c.kvs) c.kvs->ReportError(msg::kShapedWindowNotJpeg, kIconInformation);
        return;
    }
    // The window is switched to kind 2 (縁無し) before the mask is applied.
    if (w->KindNumber != 2) w->ApplyKind(2);
    w->Prop.insert(QStringLiteral("変形"), QStringLiteral("1"));
    // The mask is derived from the backing image. With no backing image the flag is still set, but
    // no mask is applied.
    if (!w->Backing.isNull()) w->setMask(QPixmap::fromImage(w->Backing).createHeuristicMask());
}
QString WRdLock(PropCtx& c) {
    return Flag(c.widget->property("kvsLock").toBool());
}
void WWrLock(PropCtx& c) {
    c.widget->setProperty("kvsLock", c.Truth());
    // While locked, updates are off; unlocking repaints the window at once.
    c.widget->setUpdatesEnabled(!c.Truth());
    if (!c.Truth()) c.widget->update();
}
QString WRdTaskbar(PropCtx& c) {
    // The window shows on the taskbar exactly when the Qt::Tool flag is absent.
    return Flag(!(c.widget->windowFlags() & Qt::Tool));
}
void WWrTaskbar(PropCtx& c) {
    ReshowWithFlag(c.widget, Qt::Tool, !c.Truth());
}
QString WRdMinButton(PropCtx& c) {
    return Flag(c.widget->windowFlags() & Qt::WindowMinimizeButtonHint);
}
void WWrMinButton(PropCtx& c) {
    // CustomizeWindowHint is set so that the single button hint takes effect, and it stays set
    // afterwards. The maximise button and system menu setters below do the same.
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
QString WRdCaption(PropCtx& c) {
    return CaptionOf(c.widget);
}
void WWrCaption(PropCtx& c) {
    c.widget->setWindowTitle(c.Value());
}

// clang-format off
constexpr PropRow kWindowRows[] = {
    {u"名前", WRdCaption, WWrCaption},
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

} // namespace

std::span<const PropRow> WindowProperties() {
    return kWindowRows;
}

} // namespace kvs::props
