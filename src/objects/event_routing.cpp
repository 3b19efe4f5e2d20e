// Making the controls' widgets, and turning what happens to windows and controls into the
// script's event procedures: the candidate names, the event data, the key that a procedure
// hands back, the re-entry guards of mouse moves and timers.
#include "objects/key_names.h"
#include "objects/kvs_window.h"
#include "objects/object_layer.h"
#include "runtime/kvs.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>

namespace kvs {
namespace {

// The events each standard kind reports.
enum : quint16 {
    kClick = 1,      // "をクリック" on a left click of the widget (kinds without a signal)
    kDouble = 2,     // "をダブルクリック"
    kFocus = 4,      // "に入る", "を離れる"
    kKeyDown = 8,    // "でキーボードを押す"
    kKeyPress = 16,  // "に…を入力", "に入力"
    kKeyUp = 32,     // "でキーボードを離す"
    kMouse = 64,     // mouse down, move, up
    kDrop = 128,     // "にドラッグ＆ドロップ"
    kClickOnUp = 256 // option buttons: "をクリック" on a mouse up that is not the right button
};
constexpr quint16 kKeys = kKeyDown | kKeyPress | kKeyUp;

struct EventRow {
    Kind kind;
    quint16 events;
};

constexpr EventRow kEventRows[] = {
    {Kind::Button, kFocus | kMouse},
    {Kind::Text, kClick | kDouble | kFocus | kKeys | kMouse | kDrop},
    {Kind::MultiText, kClick | kDouble | kFocus | kKeys | kMouse | kDrop},
    {Kind::Picture, kClick | kDouble | kMouse | kDrop},
    {Kind::Image, kClick | kDouble | kMouse | kDrop},
    {Kind::Label, kClick | kDouble | kMouse},
    {Kind::Frame, kClick | kDouble | kMouse},
    {Kind::DropList, kDouble | kFocus},
    {Kind::EditCombo, kDouble | kFocus | kKeys},
    {Kind::VScroll, kFocus},
    {Kind::HScroll, kFocus},
    {Kind::Check, kFocus | kKeyDown | kKeyUp | kMouse},
    {Kind::Option, kClickOnUp | kDouble | kFocus | kKeyDown | kKeyUp | kMouse},
    {Kind::List, kDouble | kFocus | kKeys | kMouse | kDrop},
    {Kind::FolderList, kFocus | kKeys | kMouse},
    {Kind::DriveList, kFocus},
    {Kind::Turtle, kMouse},
};

quint16 EventsOf(Kind kind) {
    for (const EventRow& row : kEventRows)
        if (row.kind == kind) return row.events;
    return 0;
}

// Default sizes of new controls, in pixels.
QSize DefaultSizeOf(Kind kind) {
    switch (kind) {
    case Kind::Button:
        return {81, 25};
    case Kind::Text:
        return {97, 21};
    case Kind::MultiText:
        return {161, 81};
    case Kind::Picture:
        return {97, 97};
    case Kind::Image:
        return {65, 65};
    case Kind::Label:
        return {65, 17};
    case Kind::DropList:
    case Kind::EditCombo:
    case Kind::DriveList:
        return {97, 21};
    case Kind::VScroll:
        return {17, 97};
    case Kind::HScroll:
        return {97, 17};
    case Kind::Check:
    case Kind::Option:
        return {97, 17};
    case Kind::List:
    case Kind::FolderList:
    case Kind::Frame:
        return {121, 97};
    case Kind::Shape:
        return {65, 65};
    case Kind::Line:
        return {65, 1};
    case Kind::Turtle:
        return {32, 32};
    case Kind::Timer:
    case Kind::Window:
    case Kind::Drive:
        break;
    }
    return {0, 0};
}

} // namespace

QWidget* ObjectLayer::MakeControlWidget(Kind kind, KvsWindow* window) {
    QWidget* widget = nullptr;
    switch (kind) {
    case Kind::Button:
        widget = new QPushButton(QStringLiteral("ボタン"), window);
        break;
    case Kind::Text:
        widget = new QLineEdit(window);
        break;
    case Kind::MultiText: {
        auto* edit = new QPlainTextEdit(window);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        widget = edit;
        break;
    }
    case Kind::Picture:
        widget = new PictureBox(window);
        break;
    case Kind::Image:
        widget = new QLabel(window);
        break;
    case Kind::Label: {
        auto* label = new QLabel(QStringLiteral("ラベル"), window);
        label->setAutoFillBackground(false);
        label->setProperty("kvsAutoSize", true);
        widget = label;
        break;
    }
    case Kind::DropList:
        widget = new QComboBox(window);
        break;
    case Kind::EditCombo: {
        auto* combo = new QComboBox(window);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        widget = combo;
        break;
    }
    case Kind::VScroll:
    case Kind::HScroll: {
        auto* bar = new QScrollBar(kind == Kind::VScroll ? Qt::Vertical : Qt::Horizontal, window);
        bar->setRange(0, 100);
        bar->setPageStep(10);
        widget = bar;
        break;
    }
    case Kind::Check:
        widget = new QCheckBox(QStringLiteral("チェック"), window);
        break;
    case Kind::Option:
        widget = new QRadioButton(QStringLiteral("オプション"), window);
        break;
    case Kind::List:
        widget = new QListWidget(window);
        break;
    case Kind::Frame:
        widget = new QGroupBox(QStringLiteral("フレーム"), window);
        break;
    case Kind::Shape:
        widget = new ShapeWidget(window, false);
        break;
    case Kind::Line:
        widget = new ShapeWidget(window, true);
        break;
    case Kind::FolderList: {
        auto* list = new QListWidget(window);
        FillFolderList(list, QDir::currentPath());
        widget = list;
        break;
    }
    case Kind::DriveList: {
        auto* combo = new QComboBox(window);
        for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
            if (volume.isValid() && volume.isReady()) combo->addItem(volume.rootPath());
        widget = combo;
        break;
    }
    case Kind::Turtle: {
        auto* label = new QLabel(window);
        label->setPixmap(TurtlePicture());
        widget = label;
        break;
    }
    case Kind::Timer:
    case Kind::Window:
    case Kind::Drive:
        return nullptr;
    }
    widget->resize(DefaultSizeOf(kind));
    widget->hide();
    return widget;
}

void ObjectLayer::CopyPrototype(const ScriptObject& from, ScriptObject& to) {
    // The script-side settings, then what the widget itself holds.
    const quint64 id = to.id;
    const int index = to.index;
    const QPointer<QObject> object = to.object;
    const QPointer<KvsWindow> window = to.window;
    const QList<const QObject*> parts = to.parts;
    to = from;
    to.id = id;
    to.index = index;
    to.object = object;
    to.window = window;
    to.parts = parts;
    if (auto* timer = qobject_cast<QTimer*>(to.object)) {
        const auto* proto = qobject_cast<const QTimer*>(from.object);
        timer->setInterval(proto->interval());
        timer->setProperty("kvsInterval", proto->property("kvsInterval"));
        timer->setProperty("kvsEnabled", proto->property("kvsEnabled"));
        return;
    }
    QWidget* target = to.Widget();
    const QWidget* source = from.Widget();
    if (!target || !source) return;
    target->resize(source->size());
    target->setPalette(source->palette());
    target->setAutoFillBackground(source->autoFillBackground());
    target->setFont(source->font());
    target->setToolTip(source->toolTip());
    target->setEnabled(source->isEnabled());
    if (auto* b = qobject_cast<QAbstractButton*>(target))
        b->setText(qobject_cast<const QAbstractButton*>(source)->text());
    if (auto* l = qobject_cast<QLabel*>(target); l && to.kind == Kind::Label)
        l->setText(qobject_cast<const QLabel*>(source)->text());
    if (auto* g = qobject_cast<QGroupBox*>(target))
        g->setTitle(qobject_cast<const QGroupBox*>(source)->title());
    if (auto* bar = qobject_cast<QScrollBar*>(target)) {
        const auto* p = qobject_cast<const QScrollBar*>(source);
        bar->setRange(p->minimum(), p->maximum());
        bar->setPageStep(p->pageStep());
        bar->setSingleStep(p->singleStep());
    }
    // Lists take the prototype's items and selection, a folder list its folder.
    if (auto* list = qobject_cast<QListWidget*>(target)) {
        const auto* p = qobject_cast<const QListWidget*>(source);
        if (to.kind == Kind::FolderList) {
            FillFolderList(list, p->property("kvsFolder").toString());
        } else {
            list->clear();
            for (int i = 0; i < p->count(); ++i)
                list->addItem(p->item(i)->text());
        }
        list->setCurrentRow(p->currentRow());
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && to.kind != Kind::DriveList) {
        const auto* p = qobject_cast<const QComboBox*>(source);
        combo->clear();
        for (int i = 0; i < p->count(); ++i)
            combo->addItem(p->itemText(i));
        combo->setCurrentIndex(p->currentIndex());
        if (combo->isEditable()) combo->setEditText(p->currentText());
        return;
    }
    // The content as scripts read it, for the kinds whose content is not the caption copied
    // above (text boxes ...).
    if (!qobject_cast<QAbstractButton*>(target) && !qobject_cast<QLabel*>(target) &&
        !qobject_cast<QGroupBox*>(target)) {
        PropertyRequest request;
        request.Koumoku = QStringLiteral("内容");
        bool wrong = false;
        if (ReadProperty(from.id, request.Koumoku, request.SetNormal, wrong) && !wrong) {
            request.SetPlain = request.SetNormal;
            WriteProperty(id, request, wrong);
        }
    }
}

void ObjectLayer::ConnectSignals(quint64 id) {
    ScriptObject* record = Find(id);
    if (!record) return;
    const Kind kind = record->kind;
    if (kind == Kind::Label || kind == Kind::Picture) record->autoSize = true;
    if (kind == Kind::Timer) {
        auto* timer = static_cast<QTimer*>(record->object.data());
        if (!timer->property("kvsEnabled").isValid()) timer->setProperty("kvsEnabled", true);
        connect(timer, &QTimer::timeout, this, [this, id] { TimerTick(id); });
        return;
    }
    QWidget* widget = record->Widget();
    const quint16 events = EventsOf(kind);
    const auto watch = [&](QWidget* part) {
        part->installEventFilter(this);
        if (events & kMouse) part->setMouseTracking(true);
        if (events & kDrop) part->setAcceptDrops(true);
        if (part != widget) {
            idOfWidget_.insert(part, id);
            record->parts.append(part);
        }
    };
    watch(widget);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) watch(area->viewport());
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        watch(combo->lineEdit());

    const auto run = [this, id](const char16_t* phrase) {
        return [this, id, phrase] { RunEvent(id, QString::fromUtf16(phrase)); };
    };
    switch (kind) {
    case Kind::Button:
        connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this, [this, id] {
            SetCurrentWindow(WindowOf(id));
            RunEvent(id, QStringLiteral("をクリック"));
        });
        break;
    case Kind::Text:
        connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, this, run(u"が変化"));
        break;
    case Kind::MultiText:
        connect(static_cast<QPlainTextEdit*>(widget), &QPlainTextEdit::textChanged, this,
                run(u"が変化"));
        break;
    case Kind::DropList:
    case Kind::EditCombo: {
        auto* combo = static_cast<QComboBox*>(widget);
        connect(combo, &QComboBox::activated, this, run(u"をクリック"));
        if (kind == Kind::DropList)
            connect(combo, &QComboBox::currentIndexChanged, this, run(u"が変化"));
        else
            connect(combo, &QComboBox::editTextChanged, this, run(u"が変化"));
        break;
    }
    case Kind::VScroll:
    case Kind::HScroll: {
        auto* bar = static_cast<QScrollBar*>(widget);
        connect(bar, &QScrollBar::valueChanged, this, [this, id, bar] {
            if (!bar->isSliderDown()) RunEvent(id, QStringLiteral("をクリック"));
        });
        connect(bar, &QScrollBar::sliderMoved, this, run(u"を移動"));
        break;
    }
    case Kind::Check:
        connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, this, run(u"をクリック"));
        break;
    case Kind::List: {
        auto* list = static_cast<QListWidget*>(widget);
        connect(list, &QListWidget::currentRowChanged, this, [this, id, list] {
            if (list->isEnabled()) RunEvent(id, QStringLiteral("をクリック"));
        });
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, run(u"を移動"));
        break;
    }
    case Kind::FolderList: {
        auto* list = static_cast<QListWidget*>(widget);
        connect(list, &QListWidget::itemActivated, this, [this, id, list](QListWidgetItem* item) {
            const QString path =
                QDir::cleanPath(list->property("kvsFolder").toString() + u'/' + item->text());
            FillFolderList(list, path);
            RunEvent(id, QStringLiteral("をクリック"));
        });
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, run(u"を移動"));
        break;
    }
    case Kind::DriveList:
        connect(static_cast<QComboBox*>(widget), &QComboBox::currentIndexChanged, this,
                run(u"をクリック"));
        break;
    default:
        break;
    }
}

// ---- Running event procedures

bool ObjectLayer::RunProcedureFor(const QString& name, quint64 eventObject) {
    if (!kvs_ || shuttingDown_ || kvs_->StopRequested) return false;
    const ProcedureInfo* procedure = kvs_->FindProcedure(name);
    if (!procedure) return false;
    const quint64 savedThis = thisObject_;
    const quint64 savedLast = lastObject_;
    const quint64 savedWindow = currentWindow_;
    const bool wasMain = savedWindow == mainWindowId_;
    thisObject_ = eventObject;
    if (const ScriptObject* o = Find(eventObject); o && o->kind == Kind::Window)
        currentWindow_ = eventObject;
    ++procedureDepth_;
    kvs_->RunProcedureEntry(procedure, eventObject);
    --procedureDepth_;
    thisObject_ = Find(savedThis) ? savedThis : 0;
    lastObject_ = Find(savedLast) ? savedLast : 0;
    if (!wasMain && Find(savedWindow)) currentWindow_ = savedWindow;
    return true;
}

bool ObjectLayer::RunEvent(quint64 id, const QString& phrase) {
    const ScriptObject* object = Find(id);
    if (!object || !kvs_) return false;
    KvsWindow* window = object->window;
    if (!window) return false;
    const QString prefix = window->WindowName.isEmpty() ? QString() : window->WindowName + u'の';
    const QString alias = window->CollObAlias.value(id);
    const QString kindWord = KindWord(object->kind);
    if (!alias.isEmpty() && RunProcedureFor(prefix + alias + phrase, id)) return true;
    if (RunProcedureFor(prefix + kindWord + phrase, id)) return true;
    if (!alias.isEmpty() && !window->WindowType.isEmpty() &&
        RunProcedureFor(window->WindowType + u'の' + alias + phrase, id))
        return true;
    return false;
}

bool ObjectLayer::RunWindowEvent(KvsWindow* window, const QString& phrase) {
    if (!window || shuttingDown_) return false;
    const quint64 id = window->Id();
    if (RunProcedureFor(window->WindowName + phrase, id)) return true;
    if (window->WindowType != window->WindowName &&
        RunProcedureFor(window->WindowType + phrase, id))
        return true;
    return false;
}

void ObjectLayer::TimerTick(quint64 id) {
    ScriptObject* object = Find(id);
    if (!object || !kvs_) return;
    QPointer<KvsWindow> window = object->window;
    if (!window || window->RunningTimers.contains(id)) return;
    window->RunningTimers.insert(id);
    RunEvent(id, QStringLiteral("が時間になった"));
    if (window) window->RunningTimers.remove(id);
}

// ---- Keys

bool ObjectLayer::RouteKey(quint64 id, KvsWindow* window, QEvent* event) {
    if (sendingKey_ || !window || !kvs_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    const int originalCode = VirtualKeyOf(key->key(), key->modifiers() & Qt::KeypadModifier);
    int code = originalCode;
    int shift = ShiftStateOf(key->modifiers());
    const int originalShift = shift;
    const quint16 events = id ? EventsOf(Find(id) ? Find(id)->kind : Kind::Window) : 0;
    QPointer<KvsWindow> guard = window;
    QPointer<QObject> target = id ? Find(id)->object.data() : window;

    // Key down or up: the window first, then the control.
    const QString verb = press ? QStringLiteral("を押す") : QStringLiteral("を離す");
    if (code) {
        event_.keyCode = code;
        event_.shift = shift;
        event_.keyName = KeyNameOf(code, shift);
        const bool ran =
            RunWindowEvent(window, QStringLiteral("でキーボード") + event_.keyName + verb) ||
            (guard && RunWindowEvent(window, QStringLiteral("でキーボード") + verb));
        if (ran && event_.keyCode != code) code = event_.keyCode, shift = event_.shift;
    }
    if (!target) return true;
    if (code && id && (events & (press ? kKeyDown : kKeyUp)) && Find(id)) {
        event_.keyCode = code;
        event_.shift = shift;
        event_.keyName = KeyNameOf(code, shift);
        RunEvent(id, QStringLiteral("でキーボード") + verb);
        if (event_.keyCode != code) code = event_.keyCode, shift = event_.shift;
    }
    if (!target) return true;
    if (originalCode && code == 0) return true; // swallowed

    // The character typed.
    int ascii = 0;
    const int originalAscii = press && !key->text().isEmpty() ? key->text().at(0).unicode() : 0;
    ascii = originalAscii;
    if (ascii && code == originalCode) {
        const auto typed = [&](const std::function<bool(const QString&)>& runPhrase) {
            event_.keyCode = ascii;
            event_.shift = 0;
            event_.keyName = KeyNameOf(ascii, 0);
            const bool ran = runPhrase(u'に' + event_.keyName + QStringLiteral("を入力")) ||
                             runPhrase(QStringLiteral("に入力"));
            if (ran && event_.keyCode != ascii) ascii = event_.keyCode;
        };
        typed([&](const QString& phrase) { return guard && RunWindowEvent(window, phrase); });
        if (ascii && id && (events & kKeyPress) && Find(id))
            typed([&](const QString& phrase) { return Find(id) && RunEvent(id, phrase); });
        if (!target) return true;
        if (ascii == 0) return true;
    }
    if (code == originalCode && shift == originalShift && ascii == originalAscii) return false;

    // Hand the changed key to the control.
    Qt::KeyboardModifiers modifiers;
    if (shift & 1) modifiers |= Qt::ShiftModifier;
    if (shift & 2) modifiers |= Qt::ControlModifier;
    if (shift & 4) modifiers |= Qt::AltModifier;
    int qtKey = QtKeyOf(code);
    QString text;
    if (code != originalCode) {
        if (code == 13)
            text = QStringLiteral("\r");
        else if (code == 9)
            text = QStringLiteral("\t");
        else if (code == 8)
            text = QStringLiteral("\b");
        else if (code == 32 || (code >= 48 && code <= 57))
            text = QChar(code);
        else if (code >= 65 && code <= 90)
            text = (shift & 1) ? QChar(code) : QChar(code + 32);
    } else {
        text = QChar(ascii);
        if (ascii >= 32 && ascii < 127) qtKey = QChar(ascii).toUpper().unicode();
    }
    QKeyEvent replacement(event->type(), qtKey, modifiers, text);
    sendingKey_ = true;
    QCoreApplication::sendEvent(target, &replacement);
    sendingKey_ = false;
    return true;
}

// ---- Drops

void ObjectLayer::RouteDrop(quint64 id, KvsWindow* window, QEvent* event) {
    const auto* drop = static_cast<QDropEvent*>(event);
    QStringList paths;
    for (const QUrl& url : drop->mimeData()->urls())
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    if (paths.isEmpty() || !kvs_) return;
    if (id) {
        event_.droppedFiles = paths.join(u',');
        RunEvent(id, QStringLiteral("にドラッグ＆ドロップ"));
        return;
    }
    QPointer<KvsWindow> guard = window;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        kvs_->SetLastResult(paths[i]);
        if (RunProcedureFor(QStringLiteral("ドラッグ＆ドロップされた"), window->Id())) continue;
        if (!guard) return;
        if (RunWindowEvent(window, QStringLiteral("にドラッグ＆ドロップされた"))) continue;
        if (!guard) return;
        event_.droppedFiles = paths.mid(i).join(u',');
        RunWindowEvent(window, QStringLiteral("にドラッグ＆ドロップ"));
        return;
    }
}

// ---- The event filter of every control

bool ObjectLayer::eventFilter(QObject* watched, QEvent* event) {
    const quint64 id = idOfWidget_.value(watched, 0);
    if (!id) return false;
    return RouteControlEvent(id, watched, event);
}

bool ObjectLayer::RouteControlEvent(quint64 id, QObject* watched, QEvent* event) {
    ScriptObject* object = Find(id);
    if (!object) return false;
    KvsWindow* window = object->window;
    if (!window) return false;
    const quint16 events = EventsOf(object->kind);
    const Kind kind = object->kind;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key goes to the focused control first and then up to its containers: it is
        // routed once, where it has the focus.
        const QWidget* focus = QApplication::focusWidget();
        if (focus ? watched != focus : watched != object->object) return false;
        return RouteKey(id, window, event);
    }
    case QEvent::FocusIn:
        if ((events & kFocus) && watched == object->object) RunEvent(id, QStringLiteral("に入る"));
        return false;
    case QEvent::FocusOut:
        if ((events & kFocus) && watched == object->object)
            RunEvent(id, QStringLiteral("を離れる"));
        return false;
    case QEvent::MouseButtonPress: {
        if (!(events & kMouse)) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        event_.mouseButton = MouseButtonNumber(mouse->button());
        const QPoint at =
            static_cast<QWidget*>(watched)->mapTo(object->Widget(), mouse->position().toPoint());
        event_.mouseX = at.x();
        event_.mouseY = at.y();
        RunEvent(id, QStringLiteral("でマウスのボタンを下げる"));
        return false;
    }
    case QEvent::MouseMove: {
        if (!(events & kMouse) || window->MouseMoveRunning) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at =
            static_cast<QWidget*>(watched)->mapTo(object->Widget(), mouse->position().toPoint());
        event_.mouseX = at.x();
        event_.mouseY = at.y();
        QPointer<KvsWindow> guard = window;
        window->MouseMoveRunning = true;
        RunEvent(id, QStringLiteral("でマウスが動く"));
        if (guard) guard->MouseMoveRunning = false;
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int button = MouseButtonNumber(mouse->button());
        QPointer<QObject> alive = watched;
        const QPoint at =
            static_cast<QWidget*>(watched)->mapTo(object->Widget(), mouse->position().toPoint());
        const bool inside = object->Widget()->rect().contains(at);
        if (kind == Kind::Turtle) {
            if (button == 1 && inside) RunProcedureFor(QStringLiteral("クリック"), window->Id());
            return false;
        }
        if ((events & kClickOnUp) && button != 2 && inside)
            RunEvent(id, QStringLiteral("をクリック"));
        if (!alive || !Find(id)) return true;
        if (events & kMouse) {
            event_.mouseButton = button;
            event_.mouseX = at.x();
            event_.mouseY = at.y();
            if (button == 2)
                RunEvent(id, QStringLiteral("を右クリック"));
            else if (button == 1)
                RunEvent(id, QStringLiteral("を左クリック"));
            if (!alive || !Find(id)) return true;
            RunEvent(id, QStringLiteral("でマウスのボタンを上げる"));
            if (!alive || !Find(id)) return true;
        }
        if ((events & kClick) && button == 1 && inside) RunEvent(id, QStringLiteral("をクリック"));
        return !alive || !Find(id);
    }
    case QEvent::MouseButtonDblClick:
        if (kind == Kind::Turtle) {
            RunProcedureFor(QStringLiteral("をダブルクリック"), window->Id());
            return false;
        }
        if (events & kDouble) RunEvent(id, QStringLiteral("をダブルクリック"));
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if ((events & kDrop) && static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) {
            auto* drag = static_cast<QDropEvent*>(event);
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        return false;
    case QEvent::Drop:
        if (!(events & kDrop) || !static_cast<QDropEvent*>(event)->mimeData()->hasUrls())
            return false;
        static_cast<QDropEvent*>(event)->setDropAction(Qt::CopyAction);
        static_cast<QDropEvent*>(event)->accept();
        RouteDrop(id, window, event);
        return true;
    case QEvent::Resize:
        if (kind == Kind::Picture && watched == object->object && object->Widget()->isVisible()) {
            LayOutAnchors(window, object->Widget());
            RunEvent(id, QStringLiteral("の大きさが変わる"));
        }
        return false;
    default:
        return false;
    }
}

} // namespace kvs
