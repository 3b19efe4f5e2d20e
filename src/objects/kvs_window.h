// The one window class of scripts, and the controls that Qt has no widget for.
#pragma once

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QWidget>
#include <map>

namespace kvs {

class ObjectLayer;
struct ObjectKind;

// Where an anchored object keeps its distances to its container's edges.
struct Anchor {
    int left = 0, top = 0, right = 0, bottom = 0;
    int omitted = 0; // 1 left, 2 top, 4 right, 8 bottom
};

class KvsWindow : public QWidget {
    Q_OBJECT
public:
    KvsWindow(ObjectLayer& layer, quint64 id);
    ~KvsWindow() override;

    quint64 Id() const { return id_; }
    bool IsMain() const { return main_; }
    void SetMain(bool main) { main_ = main; }

    QString WindowName;
    QString WindowType;
    QHash<QString, quint64> CollObj;     // folded name -> object id
    QHash<quint64, QString> CollObAlias; // object id -> first registered name
    std::map<quint64, Anchor> CollObjAnchor;
    QHash<QString, QString> Prop; // "種類", "初期状態", "最前面", "透明度" ...
    QHash<const ObjectKind*, int> Counters;       // kind -> highest control-array index handed out
    QHash<const ObjectKind*, quint64> Prototypes; // kind -> element 0
    int CurrentX = 0, CurrentY = 0;               // drawing position (where new controls go)
    qint64 BackColour = 0xFFFFFF;
    qint64 ForeColour = 0;
    QString IconFile;
    QString PictureFile;
    int KindNumber = 0;
    bool Closing = false;          // the program itself asked for the close
    bool MouseMoveRunning = false; // one mouse-move procedure at a time
    QSet<quint64> RunningTimers;   // timers whose procedure is running
    QImage Backing;                // what was drawn on the window

    // Applies a window kind (1 fixed ... 5 full screen) keeping the client size.
    void ApplyKind(int kind);
    // Gives the client area a size; windows of a fixed kind too (only the user cannot
    // change their size).
    void SetClientSize(const QSize& size);
    void ApplyInitialState();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool OwnKey() const;
    friend class ObjectLayer;
    ObjectLayer& layer_;
    quint64 id_;
    bool main_ = false;
};

// A picture box: a drawing surface that keeps what was drawn on it.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);
    QImage Backing;
    QPixmap Picture;
    void SetPicture(const QPixmap& picture, bool autoSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// A shape (rectangle, square, ellipse, circle, rounded forms) or a line.
class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    ShapeWidget(QWidget* parent, bool line);
    int Shape = 0;
    int LineWidth = 1;
    QColor LineColour = Qt::black;
    int LineStyle = 1;
    QColor Fill = Qt::transparent;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool line_;
};

// The picture of the turtle.
QPixmap TurtlePicture();

// The language's number of a mouse button: 1 left, 2 right, 4 middle, 0 any other.
inline int MouseButtonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

} // namespace kvs
