// The script window and the drawn controls (picture boxes, shapes, lines, the turtle).
#include "objects/kvs_window.h"

#include "objects/object_layer.h"
#include "runtime/kvs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace kvs {

KvsWindow::KvsWindow(ObjectLayer& layer, quint64 id) : QWidget(nullptr), layer_(layer), id_(id) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    resize(312, 213);
    setWindowTitle(QStringLiteral("Kavuno"));
}

KvsWindow::~KvsWindow() {
    // The controls go with the window; the layer forgets them while the window's tables
    // still exist.
    layer_.ForgetContents(this);
}

void KvsWindow::ApplyKind(int kind) {
    const QSize client = size();
    const bool shown = isVisible();
    Qt::WindowFlags flags = Qt::Window;
    switch (kind) {
    case 1:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
        break;
    case 2:
    case 5:
        flags |= Qt::FramelessWindowHint;
        break;
    case 3:
    case 4:
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    default:
        break;
    }
    setWindowFlags(flags);
    KindNumber = kind;
    Prop.insert(QStringLiteral("種類"), QString::number(kind));
    // Fixed kinds keep the client size they had.
    if (kind == 1 || kind == 4)
        setFixedSize(client);
    else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(client);
    }
    if (kind == 5) setWindowState(Qt::WindowMaximized);
    if (shown) show();
}

void KvsWindow::SetClientSize(const QSize& size) {
    if (KindNumber == 1 || KindNumber == 4)
        setFixedSize(size);
    else
        resize(size);
}

void KvsWindow::ApplyInitialState() {
    switch (Prop.value(QStringLiteral("初期状態")).toInt()) {
    case 1: {
        QScreen* s = screen() ? screen() : QApplication::primaryScreen();
        if (!s) break;
        const QRect area = s->availableGeometry();
        const QRect frame = frameGeometry();
        move(area.x() + (area.width() - frame.width()) / 2,
             area.y() + (area.height() - frame.height()) / 2);
        break;
    }
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    case 3:
        setWindowState(Qt::WindowMinimized);
        break;
    default:
        break;
    }
}

void KvsWindow::closeEvent(QCloseEvent* event) {
    const bool byProgram = Closing;
    Closing = false;
    QPointer<KvsWindow> self = this;
    layer_.RunWindowEvent(this, QStringLiteral("を閉じる"));
    if (!self) return;
    if (!byProgram && layer_.keepOpen_) {
        layer_.keepOpen_ = false;
        event->ignore();
        return;
    }
    event->accept();
    if (main_) {
        // The main window stays loaded; closing hides it and ends its timers.
        layer_.StopTimers(this);
        return;
    }
    // The user closing the last window ends the program's window events.
    bool others = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<KvsWindow*>(w)) others = true;
    if (!byProgram && !others && layer_.Interpreter() && layer_.Interpreter()->RunState != kIdle)
        layer_.shuttingDown_ = true;
    layer_.WindowClosed(this);
}

void KvsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isVisible()) return;
    layer_.LayOutAnchors(this, this);
    layer_.RunWindowEvent(this, QStringLiteral("の大きさが変わる"));
}

void KvsWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (Backing.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, Backing);
}

namespace {} // namespace

void KvsWindow::mousePressEvent(QMouseEvent* event) {
    layer_.Event().mouseButton = MouseButtonNumber(event->button());
    layer_.RunWindowEvent(this, QStringLiteral("でマウスのボタンを下げる"));
}

void KvsWindow::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<KvsWindow> self = this;
    const int button = MouseButtonNumber(event->button());
    layer_.Event().mouseButton = button;
    if (button == 1 && rect().contains(event->position().toPoint()))
        layer_.RunWindowEvent(this, QStringLiteral("をクリック"));
    if (!self) return;
    if (button == 1) layer_.RunWindowEvent(this, QStringLiteral("を左クリック"));
    if (button == 2) layer_.RunWindowEvent(this, QStringLiteral("を右クリック"));
    if (!self) return;
    layer_.RunWindowEvent(this, QStringLiteral("でマウスのボタンを上げる"));
}

void KvsWindow::mouseDoubleClickEvent(QMouseEvent*) {
    layer_.RunWindowEvent(this, QStringLiteral("をダブルクリック"));
}

void KvsWindow::mouseMoveEvent(QMouseEvent* event) {
    if (MouseMoveRunning) return;
    const QPoint at = event->position().toPoint();
    layer_.Event().mouseX = at.x();
    layer_.Event().mouseY = at.y();
    QPointer<KvsWindow> self = this;
    MouseMoveRunning = true;
    layer_.RunWindowEvent(this, QStringLiteral("でマウスが動く"));
    if (self) MouseMoveRunning = false;
}

// The window's own keys: those that no control of it routed (see the event filter).
bool KvsWindow::OwnKey() const {
    const QWidget* focus = QApplication::focusWidget();
    return !focus || focus == this || layer_.IdOfWidget(focus) == 0;
}

void KvsWindow::keyPressEvent(QKeyEvent* event) {
    if (!OwnKey() || !layer_.RouteKey(0, this, event)) QWidget::keyPressEvent(event);
}

void KvsWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!OwnKey() || !layer_.RouteKey(0, this, event)) QWidget::keyReleaseEvent(event);
}

void KvsWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void KvsWindow::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    layer_.RouteDrop(0, this, event);
}

void KvsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        layer_.SetCurrentWindow(this);
}

// ---- Picture boxes

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void PictureBox::SetPicture(const QPixmap& picture, bool autoSize) {
    Picture = picture;
    if (autoSize && !picture.isNull()) resize(picture.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!Picture.isNull()) painter.drawPixmap(0, 0, Picture);
    if (!Backing.isNull()) painter.drawImage(0, 0, Backing);
    if (property("kvsBorder").toInt() != 0) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // What was drawn stays when the box grows.
    if (Backing.size().width() < width() || Backing.size().height() < height()) {
        QImage grown(size().expandedTo(Backing.size()), QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        if (!Backing.isNull()) {
            QPainter painter(&grown);
            painter.drawImage(0, 0, Backing);
        }
        Backing = grown;
    }
}

// ---- Shapes and lines

ShapeWidget::ShapeWidget(QWidget* parent, bool line) : QWidget(parent), line_(line) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(LineColour, qMax(1, LineWidth));
    static const Qt::PenStyle kStyles[] = {Qt::NoPen,    Qt::SolidLine,   Qt::DashLine,
                                           Qt::DotLine,  Qt::DashDotLine, Qt::DashDotDotLine,
                                           Qt::SolidLine};
    pen.setStyle(LineStyle >= 0 && LineStyle < 7 ? kStyles[LineStyle] : Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Fill);
    if (line_) {
        painter.drawLine(QPoint(0, 0), QPoint(width() - 1, height() - 1));
        return;
    }
    const int half = (LineWidth + 1) / 2;
    QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    // The square and circle forms use the largest square that fits, centred.
    if (Shape == 1 || Shape == 3 || Shape == 5) {
        const qreal side = qMin(box.width(), box.height());
        box = QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    }
    switch (Shape) {
    case 2:
    case 3:
        painter.drawEllipse(box);
        break;
    case 4:
    case 5:
        painter.drawRoundedRect(box, box.width() / 6, box.height() / 6);
        break;
    default:
        painter.drawRect(box);
        break;
    }
}

QPixmap TurtlePicture() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 90, 40), 1));
    painter.setBrush(QColor(110, 170, 90));
    painter.drawEllipse(QRectF(13, 2, 6, 7)); // head
    for (const QPointF& leg : {QPointF(8, 9), QPointF(21, 9), QPointF(8, 21), QPointF(21, 21)})
        painter.drawEllipse(QRectF(leg, QSizeF(4, 4)));
    painter.setBrush(QColor(60, 130, 60));
    painter.drawEllipse(QRectF(9, 7, 14, 18)); // shell
    return picture;
}

} // namespace kvs
