// Turning what happens to windows and controls into the script's event procedures: a new
// object's parts watched and its kind's signals connected (object_kinds.h), what it takes
// from its prototype, the candidate names, the event data, the key that a procedure hands
// back, the re-entry guards of mouse moves and timers. What a kind reports is its row's.
#include "objects/key_names.h"
#include "objects/kvs_window.h"
#include "objects/object_kinds.h"
#include "objects/object_layer.h"
#include "runtime/kvs.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

namespace kvs {

void ObjectLayer::CopyPrototype(const ScriptObject& from, ScriptObject& to) {
    // The script-side settings, then what the widget itself holds, then what the kind takes.
    const quint64 id = to.id;
    const int index = to.index;
    const QPointer<QObject> object = to.object;
    const QPointer<KvsWindow> window = to.window;
    const QList<const QObject*> parts = to.parts;
    // The whole record is copied, then the identity fields saved above are put back, so the copy
    // keeps its own id, index, widget, window and watched parts.
    to = from;
    to.id = id;
    to.index = index;
    to.object = object;
    to.window = window;
    to.parts = parts;
    QWidget* target = to.Widget();
    const QWidget* source = from.Widget();
    if (target && source) {
        target->resize(source->size());
        target->setPalette(source->palette());
        target->setAutoFillBackground(source->autoFillBackground());
        target->setFont(source->font());
        target->setToolTip(source->toolTip());
        target->setEnabled(source->isEnabled());
    }
    // The kind's copy hook runs last, when the widget already carries the prototype's size,
    // palette, font, tooltip and enabled state.
    if (to.kind->copy) to.kind->copy(*this, from, to);
}

void ObjectLayer::ConnectSignals(quint64 id) {
    ScriptObject* record = Find(id);
    if (!record) return;
    const ObjectKind& kind = *record->kind;
    if (kind.traits & kAutoSize) record->autoSize = true;
    if (QWidget* widget = record->Widget()) {
        // Each part gets this layer's event filter. Parts other than the main widget are mapped to
        // the object's id so that eventFilter finds the object from them.
        const auto watch = [&](QWidget* part) {
            part->installEventFilter(this);
            if (kind.events & kMouse) part->setMouseTracking(true);
            if (kind.events & kDrop) part->setAcceptDrops(true);
            if (part != widget) {
                idOfWidget_.insert(part, id);
                record->parts.append(part);
            }
        };
        watch(widget);
        // Mouse and drop events of a scroll area reach its viewport, and typing in an editable
        // combo box reaches its line edit, so these are watched too.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) watch(area->viewport());
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
            watch(combo->lineEdit());
    }
    // The kind's signals are connected last, after autoSize and the watched parts are set.
    if (kind.connect) kind.connect(*this, id, record->object);
}

// ---- Running event procedures

bool ObjectLayer::RunProcedureFor(const QString& name, quint64 eventObject) {
    // False means that no procedure ran: there is no interpreter, shutdown is under way, a stop is
    // pending, or no procedure has that name.
    if (!kvs_ || shuttingDown_ || kvs_->StopRequested) return false;
    const ProcedureInfo* procedure = kvs_->FindProcedure(name);
    if (!procedure) return false;
    const quint64 savedThis = thisObject_;
    const quint64 savedLast = lastObject_;
    const quint64 savedWindow = currentWindow_;
    const bool wasMain = savedWindow == mainWindowId_;
    thisObject_ = eventObject;
    // Only a window object becomes the current window; a control's event leaves the current one.
    if (const ScriptObject* o = Find(eventObject); o && o->kind == &kWindowKind)
        currentWindow_ = eventObject;
    ++procedureDepth_;
    kvs_->RunProcedureEntry(procedure, eventObject);
    --procedureDepth_;
    // Saved objects are put back only if they still exist, since the procedure may have deleted
    // them; otherwise they become 0. When the saved window was the main window, whichever window
    // the procedure made current stays current.
    thisObject_ = Find(savedThis) ? savedThis : 0;
    lastObject_ = Find(savedLast) ? savedLast : 0;
    if (!wasMain && Find(savedWindow)) currentWindow_ = savedWindow;
    // True once a procedure was found and run, whatever it did.
    return true;
}

bool ObjectLayer::RunEvent(quint64 id, const QString& phrase) {
    const ScriptObject* object = Find(id);
    if (!object || !kvs_) return false;
    KvsWindow* window = object->window;
    if (!window) return false;
    // Example: window "画面" with alias "ボタン1" and phrase "をクリック" first tries "画面のボタン1をクリック", then
    // "画面の" plus the kind word and phrase, then the window type, "の", the alias and the phrase.
    // Only the first procedure found runs.
    const QString prefix = window->WindowName.isEmpty() ? QString() : window->WindowName + u'の';
    const QString alias = window->CollObAlias.value(id);
    const QString kindWord = KindWord(*object->kind);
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
    // The type is tried only when it differs from the name, so the same name is not tried twice.
    if (window->WindowType != window->WindowName &&
        RunProcedureFor(window->WindowType + phrase, id))
        return true;
    return false;
}

void ObjectLayer::RunTimer(quint64 id) {
    ScriptObject* object = Find(id);
    if (!object || !kvs_) return;
    QPointer<KvsWindow> window = object->window;
    // A timer whose procedure is still running, for example while it waits and events are
    // processed, is skipped instead of entered again.
    if (!window || window->RunningTimers.contains(id)) return;
    window->RunningTimers.insert(id);
    RunEvent(id, QStringLiteral("が時間になった"));
    // The QPointer is null when the procedure closed the window.
    if (window) window->RunningTimers.remove(id);
}

// ---- Keys

bool ObjectLayer::RouteKey(quint64 id, KvsWindow* window, QEvent* event) {
    // sendingKey_ keeps the replacement event sent at the end from being routed a second time.
    if (sendingKey_ || !window || !kvs_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    const int originalCode = VirtualKeyOf(key->key(), key->modifiers() & Qt::KeypadModifier);
    int code = originalCode;
    int shift = ShiftStateOf(key->modifiers());
    const int originalShift = shift;
    // Procedures can delete the object, so Find(id) is checked again before each use.
    const quint16 events = id && Find(id) ? Find(id)->kind->events : 0;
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
        // A procedure changes the key by setting event_.keyCode and shift, and the changed code is
        // what the control's procedure then sees.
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
    // A key code set to 0 swallows the key, and true stops Qt from delivering it.
    if (originalCode && code == 0) return true; // swallowed

    // The character typed.
    int ascii = 0;
    // The typed character is read only on a key press, from the first unit of the event's text.
    const int originalAscii = press && !key->text().isEmpty() ? key->text().at(0).unicode() : 0;
    ascii = originalAscii;
    // Typing events run only while the key code is unchanged, and setting the character to 0
    // swallows it.
    if (ascii && code == originalCode) {
        const auto typed = [&](const std::function<bool(const QString&)>& runPhrase) {
            event_.keyCode = ascii;
            event_.shift = 0;
            event_.keyName = KeyNameOf(ascii, 0);
            // The phrase naming the character is tried first, then the general one.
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
    // When nothing changed, false lets Qt deliver the original event.
    if (code == originalCode && shift == originalShift && ascii == originalAscii) return false;

    // Hand the changed key to the control.
    Qt::KeyboardModifiers modifiers;
    // The shift bits are 1 for Shift, 2 for Control and 4 for Alt.
    if (shift & 1) modifiers |= Qt::ShiftModifier;
    if (shift & 2) modifiers |= Qt::ControlModifier;
    if (shift & 4) modifiers |= Qt::AltModifier;
    int qtKey = QtKeyOf(code);
    QString text;
    // A changed code gets text only for Enter, Tab, Backspace, space, digits and letters. Example:
    // code 65 with shift 0 gives "a", and with shift bit 1 it gives "A".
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
        // When only the character changed, a printable one also sets the Qt key to its upper-case
        // code.
        if (ascii >= 32 && ascii < 127) qtKey = QChar(ascii).toUpper().unicode();
    }
    QKeyEvent replacement(event->type(), qtKey, modifiers, text);
    sendingKey_ = true;
    // The replacement goes to the control, or to the window, and the original event is consumed.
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
        // A control gets one event with all the paths joined by commas.
        event_.droppedFiles = paths.join(u',');
        RunEvent(id, QStringLiteral("にドラッグ＆ドロップ"));
        return;
    }
    QPointer<KvsWindow> guard = window;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // On a window, each path in turn is put into the last result for the drop procedures, and
        // a path that a procedure handled moves on to the next.
        kvs_->SetLastResult(paths[i]);
        if (RunProcedureFor(QStringLiteral("ドラッグ＆ドロップされた"), window->Id())) continue;
        // The procedure may have closed the window.
        if (!guard) return;
        if (RunWindowEvent(window, QStringLiteral("にドラッグ＆ドロップされた"))) continue;
        if (!guard) return;
        // When neither procedure exists, the paths from this one on go to the window's drop event
        // together, and the loop ends.
        event_.droppedFiles = paths.mid(i).join(u',');
        RunWindowEvent(window, QStringLiteral("にドラッグ＆ドロップ"));
        return;
    }
}

// ---- The event filter of every control

bool ObjectLayer::eventFilter(QObject* watched, QEvent* event) {
    const quint64 id = idOfWidget_.value(watched, 0);
    // Objects that are not mapped to a script object pass through untouched.
    if (!id) return false;
    return RouteControlEvent(id, watched, event);
}

bool ObjectLayer::RouteControlEvent(quint64 id, QObject* watched, QEvent* event) {
    ScriptObject* object = Find(id);
    if (!object) return false;
    KvsWindow* window = object->window;
    if (!window) return false;
    const quint16 events = object->kind->events;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key goes to the focused control first and then up to its containers: it is
        // routed once, where it has the focus.
        const QWidget* focus = QApplication::focusWidget();
        // The filter sees a key on each watched part as it travels up. It is routed only on the
        // focused widget, or on the object's own widget when nothing has focus.
        if (focus ? watched != focus : watched != object->object) return false;
        return RouteKey(id, window, event);
    }
    case QEvent::FocusIn:
        // Focus events count only on the object's own widget, not on its parts.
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
        // MouseMoveRunning skips moves while a move procedure of the same window is still running.
        if (!(events & kMouse) || window->MouseMoveRunning) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at =
            static_cast<QWidget*>(watched)->mapTo(object->Widget(), mouse->position().toPoint());
        event_.mouseX = at.x();
        event_.mouseY = at.y();
        QPointer<KvsWindow> guard = window;
        window->MouseMoveRunning = true;
        RunEvent(id, QStringLiteral("でマウスが動く"));
        // The window may be gone after the procedure.
        if (guard) guard->MouseMoveRunning = false;
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int button = MouseButtonNumber(mouse->button());
        QPointer<QObject> alive = watched;
        const QPoint at =
            static_cast<QWidget*>(watched)->mapTo(object->Widget(), mouse->position().toPoint());
        // Clicks count only when the button is released inside the widget.
        const bool inside = object->Widget()->rect().contains(at);
        if (events & kWindowClicks) {
            // Window-click kinds run the global "クリック" procedure with the window's id for button 1
            // and handle nothing else.
            if (button == 1 && inside) RunProcedureFor(QStringLiteral("クリック"), window->Id());
            return false;
        }
        if ((events & kClickOnUp) && button != 2 && inside)
            RunEvent(id, QStringLiteral("をクリック"));
        // If a procedure deleted the widget or the object, true stops Qt from delivering the
        // release to it.
        if (!alive || !Find(id)) return true;
        if (events & kMouse) {
            event_.mouseButton = button;
            event_.mouseX = at.x();
            event_.mouseY = at.y();
            // Button 2 runs the right-click phrase and button 1 the left-click one. Other buttons
            // still get the button-up phrase.
            if (button == 2)
                RunEvent(id, QStringLiteral("を右クリック"));
            else if (button == 1)
                RunEvent(id, QStringLiteral("を左クリック"));
            if (!alive || !Find(id)) return true;
            RunEvent(id, QStringLiteral("でマウスのボタンを上げる"));
            if (!alive || !Find(id)) return true;
        }
        // kClick kinds click only on a release of button 1 inside the widget, after the mouse
        // phrases.
        if ((events & kClick) && button == 1 && inside) RunEvent(id, QStringLiteral("をクリック"));
        return !alive || !Find(id);
    }
    case QEvent::MouseButtonDblClick:
        if (events & kWindowClicks) {
            RunProcedureFor(QStringLiteral("をダブルクリック"), window->Id());
            return false;
        }
        if (events & kDouble) RunEvent(id, QStringLiteral("をダブルクリック"));
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // The drag is accepted as a copy only when it carries URLs, which is what lets the later
        // Drop arrive.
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
        // Anchored controls are laid out before the script's resize procedure runs, and resizes of
        // hidden widgets or of parts are ignored.
        if ((events & kResize) && watched == object->object && object->Widget()->isVisible()) {
            LayOutAnchors(window, object->Widget());
            RunEvent(id, QStringLiteral("の大きさが変わる"));
        }
        return false;
    default:
        return false;
    }
}

} // namespace kvs
