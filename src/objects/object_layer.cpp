// The object layer: ids and registries, creating and deleting objects, finding them by
// name, the pronouns, the verbs that reach objects, the task-tray icon and key sending.
#include "objects/object_layer.h"

#include "objects/key_names.h"
#include "objects/key_sender.h"
#include "objects/kvs_window.h"
#include "objects/object_kinds.h"
#include "objects/pointers.h"
#include "platform/fonts.h"
#include "resources/resource_lookup.h"
#include "resources/window_kinds.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/list_values.h"
#include "text/numerics.h"
#include "text/text_width.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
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
#include <QTimer>

namespace kvs {

namespace {

// Set as the interpreter's last result by SetLastObject. The pronoun "それ" (in ResolveObject and
// ShowWindow) counts only while the last result still equals this mark, so any later result that
// replaces it ends that pronoun's reference to the object.
constexpr QChar kObjectMark = QChar(0x0003);

using res::WindowKindOf;
using res::WindowKindRow;

// Wraps the table's UTF-16 text as a QStringView without copying; the size is cast because
// std::u16string_view's size type differs from qsizetype.
QStringView View(std::u16string_view s) {
    return QStringView(s.data(), qsizetype(s.size()));
}

} // namespace

// Null when the object is no widget (timers, drive objects) or when the QPointer was cleared
// because the Qt object is gone.
QWidget* ScriptObject::Widget() const {
    return qobject_cast<QWidget*>(object.data());
}

// Maps full-width ASCII (U+FF01..U+FF5E) to ASCII by subtracting 0xFEE0, then trims. For example,
// "ボタン１" becomes "ボタン1" because U+FF11 − 0xFEE0 is U+0031.
QString NarrowName(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) c = QChar(char16_t(u - 0xFEE0));
    }
    return out.trimmed();
}

// The key of every name table here (CollObj, windowRegistry_): trimmed, made half-width by
// ToHalfWidth, then case-folded. Lookups therefore match names that differ only in width or case.
QString ObjectKey(const QString& name) {
    return ToHalfWidth(name.trimmed()).toCaseFolded();
}

// Keeps pointers, not copies, so the kinds must outlive the layer. Their order does not matter,
// since lookups pick the longest matching word.
ObjectLayer::ObjectLayer() {
    for (const ObjectKind& kind : StandardKinds())
        kinds_.push_back(&kind);
}

namespace {

// The kind of the longest word a text begins with, the word read from a kind by `word`.
template <typename Word>
const ObjectKind* LongestKindWord(const std::vector<const ObjectKind*>& kinds, QStringView text,
                                  Word word) {
    // A kind replaces the current match only when its word is strictly longer. Kinds with an empty
    // word never match, and on equal lengths the earlier kind stays. For example, with words "AB"
    // and "ABC", the text "ABC2" yields the "ABC" kind whichever comes first.
    const ObjectKind* found = nullptr;
    qsizetype length = 0;
    for (const ObjectKind* kind : kinds) {
        const QStringView w = View(word(*kind));
        if (w.size() > length && text.startsWith(w)) {
            found = kind;
            length = w.size();
        }
    }
    return found;
}

} // namespace

// Matches on the create word, so kinds with an empty word (windows, drives) are never made this
// way.
const ObjectKind* ObjectLayer::KindMadeBy(QStringView text) const {
    return LongestKindWord(kinds_, text, [](const ObjectKind& kind) { return kind.word; });
}

// Matches on NameWord(), which falls back to the create word when the kind has no name word of its
// own.
const ObjectKind* ObjectLayer::KindNamedBy(QStringView text) const {
    return LongestKindWord(kinds_, text, [](const ObjectKind& kind) { return kind.NameWord(); });
}

// The windows are gathered into QPointers before any deletion, because each deletion fires
// destroyed, and that runs Forget, which erases from objects_. The QPointer skips a window that an
// earlier deletion already took.
ObjectLayer::~ObjectLayer() {
    // Windows go first, while the tables they report to are still here.
    QList<QPointer<QObject>> windows;
    for (auto& [id, object] : objects_)
        if (object.kind == &kWindowKind) windows.append(object.object);
    for (const QPointer<QObject>& window : windows)
        delete window.data();
    // What scripts deleted last, too.
    procedureDepth_ = 0;
    Collect();
}

// Ids are gathered first because Forget erases from objects_ while it runs. The window's own
// record is not among them, since a window is registered with no owning window. Disconnecting from
// the layer also removes the destroyed→Forget connection made in Register.
void ObjectLayer::ForgetContents(KvsWindow* window) {
    std::vector<quint64> ids;
    for (auto& [id, object] : objects_)
        if (object.window == window) ids.push_back(id);
    for (quint64 id : ids) {
        if (QObject* object = objects_[id].object) object->disconnect(this);
        Forget(id);
    }
}

// ---- Ids and registries

quint64 ObjectLayer::Register(const ObjectKind& kind, QObject* object, KvsWindow* window,
                              int index) {
    // The record starts with the object as its only part, but only the object itself goes into
    // idOfWidget_ here. The destroyed connection erases the record whenever the Qt object is
    // deleted by any route.
    const quint64 id = NewId();
    ScriptObject& record = objects_[id];
    record.id = id;
    record.kind = &kind;
    record.index = index;
    record.object = object;
    record.window = window;
    record.parts.append(object);
    idOfWidget_.insert(object, id);
    connect(object, &QObject::destroyed, this, [this, id] { Forget(id); });
    return id;
}

// The window pointer is read before the erase because the iterator is invalid afterwards. CollObj
// and Prototypes are scanned in full, since several names may map to one id. If the current window
// is forgotten, the main window becomes current; if the main window itself is forgotten, it
// becomes 0.
void ObjectLayer::Forget(quint64 id) {
    auto it = objects_.find(id);
    if (it == objects_.end()) return;
    KvsWindow* window = it->second.window;
    for (const QObject* part : std::as_const(it->second.parts))
        idOfWidget_.remove(part);
    objects_.erase(it);
    if (window) {
        for (auto c = window->CollObj.begin(); c != window->CollObj.end();)
            c = c.value() == id ? window->CollObj.erase(c) : std::next(c);
        window->CollObAlias.remove(id);
        window->CollObjAnchor.erase(id);
        window->RunningTimers.remove(id);
        for (auto p = window->Prototypes.begin(); p != window->Prototypes.end();)
            p = p.value() == id ? window->Prototypes.erase(p) : std::next(p);
    }
    for (auto w = windowRegistry_.begin(); w != windowRegistry_.end();)
        w = w.value() == id ? windowRegistry_.erase(w) : std::next(w);
    if (lastObject_ == id) lastObject_ = 0;
    if (thisObject_ == id) thisObject_ = 0;
    if (previousThisObject_ == id) previousThisObject_ = 0;
    if (currentWindow_ == id) currentWindow_ = id == mainWindowId_ ? 0 : mainWindowId_;
}

// A record whose QPointer has been cleared counts as absent, so callers never see a record without
// its object.
ScriptObject* ObjectLayer::Find(quint64 id) {
    auto it = objects_.find(id);
    return it == objects_.end() || !it->second.object ? nullptr : &it->second;
}

const ScriptObject* ObjectLayer::Find(quint64 id) const {
    auto it = objects_.find(id);
    return it == objects_.end() || !it->second.object ? nullptr : &it->second;
}

// A window's own record has no owning window, so its KvsWindow comes from the object itself. A
// control answers the window it was made in.
KvsWindow* ObjectLayer::WindowOf(quint64 id) const {
    const ScriptObject* o = Find(id);
    if (!o) return nullptr;
    if (o->kind == &kWindowKind) return qobject_cast<KvsWindow*>(o->object.data());
    return o->window;
}

// Falls back to the main window when the current id is 0 or gone.
KvsWindow* ObjectLayer::CurrentWindow() const {
    if (KvsWindow* w = WindowOf(currentWindow_)) return w;
    return mainWindow_;
}

// A chosen container counts only while it lies in the current window. For example, after choosing
// a group in window A and switching to window B, the result is B's id.
quint64 ObjectLayer::CurrentContainer() const {
    KvsWindow* window = CurrentWindow();
    const ScriptObject* chosen = Find(currentContainer_);
    if (chosen && window && chosen->window == window) return currentContainer_;
    return window ? window->Id() : 0;
}

// A null window leaves the current window unchanged.
void ObjectLayer::SetCurrentWindow(KvsWindow* window) {
    if (window) currentWindow_ = window->Id();
}

// 0 means the Qt object belongs to no registered object.
quint64 ObjectLayer::IdOfWidget(const QObject* widget) const {
    return idOfWidget_.value(widget, 0);
}

// Together with the mark, this lets "それ" name this object until the last result changes.
void ObjectLayer::SetLastObject(quint64 id) {
    lastObject_ = id;
    if (kvs_) kvs_->SetLastResult(QString(kObjectMark));
}

// Without an interpreter, errors are dropped.
void ObjectLayer::ReportError(msg::Id id, int icon, const QString& replacement) {
    if (kvs_) kvs_->ReportError(id, icon, replacement);
}

// ---- Reset

void ObjectLayer::Dispose(QObject* object) {
    // The widget disappears at once, but deletion waits for Collect, so a handler still running on
    // it keeps a live object.
    if (!object) return;
    if (QWidget* widget = qobject_cast<QWidget*>(object)) widget->hide();
    disposed_.append(object);
}

// Nothing is deleted while a procedure runs. The list is swapped out before deleting, so any
// object disposed during these deletions waits for the next call. QPointers already cleared delete
// null, which is a no-op.
void ObjectLayer::Collect() {
    if (procedureDepth_ > 0) return;
    const QList<QPointer<QObject>> pending = std::exchange(disposed_, {});
    for (const QPointer<QObject>& object : pending)
        delete object.data();
}

// Only timers owned by the given window are stopped. The dynamic property "kvsEnabled" records
// them as disabled.
void ObjectLayer::StopTimers(KvsWindow* window) {
    for (auto& [id, object] : objects_) {
        auto* timer = qobject_cast<QTimer*>(object.object.data());
        if (!timer || object.window != window) continue;
        timer->stop();
        timer->setProperty("kvsEnabled", false);
    }
}

// True while anything can still deliver an event: a visible tray icon, an active timer, or a
// visible window. A hidden main window with no timer answers false.
bool ObjectLayer::HasEventSources() const {
    if (tray_ && tray_->isVisible()) return true;
    for (const auto& [id, object] : objects_) {
        if (const auto* timer = qobject_cast<const QTimer*>(object.object.data()))
            if (timer->isActive()) return true;
        if (object.kind == &kWindowKind && object.Widget() && object.Widget()->isVisible())
            return true;
    }
    return false;
}

// In embedded mode only the event data, the pronouns and the flags are cleared, and every object
// stays. Otherwise all windows, including the old main window, are deleted, and a fresh main
// window is made.
void ObjectLayer::ResetObjectState() {
    // The window of an embedding program and what it holds stay from run to run.
    if (embedded_ && Find(currentWindow_)) {
        event_ = EventData();
        lastObject_ = thisObject_ = previousThisObject_ = 0;
        keepOpen_ = false;
        shuttingDown_ = false;
        return;
    }
    // Reached also when the embedding window has gone, which ends embedded mode.
    embedded_ = false;
    QList<QPointer<QObject>> windows;
    for (auto& [id, object] : objects_)
        if (object.kind == &kWindowKind) windows.append(object.object);
    for (const QPointer<QObject>& window : windows)
        delete window.data();
    Collect();
    windowRegistry_.clear();
    // Drive objects belong to no window, so deleting the windows leaves them; they are deleted
    // here. Deletion runs Forget, which removes their records.
    for (quint64 id : std::as_const(drives_))
        if (ScriptObject* o = Find(id)) delete o->object.data();
    drives_.clear();
    // The new main window starts with no name and no kind word. Its id becomes both the main id
    // and the current window.
    mainWindow_ = MakeWindow(QString(), QString());
    mainWindow_->SetMain(true);
    mainWindow_->setWindowTitle(QStringLiteral("Kavuno"));
    mainWindowId_ = mainWindow_->Id();
    currentWindow_ = mainWindowId_;
    currentContainer_ = 0;
    // New controls outside a container are placed at CurrentX/CurrentY (see NewObj), so they start
    // at the window's centre; for example, a 640 by 480 window gives 320, 240.
    mainWindow_->CurrentX = mainWindow_->width() / 2;
    mainWindow_->CurrentY = mainWindow_->height() / 2;
    event_ = EventData();
    lastObject_ = thisObject_ = previousThisObject_ = 0;
    keepOpen_ = false;
    shuttingDown_ = false;
}

// ---- Windows

KvsWindow* ObjectLayer::MakeWindow(const QString& kindWord, const QString& name) {
    // Registered with no owning window and index 0. id_ is set after Register because Register
    // assigns the id. The name registry entry is left to the caller.
    auto* window = new KvsWindow(*this, 0);
    const quint64 id = Register(kWindowKind, window, nullptr, 0);
    window->id_ = id;
    window->WindowType = kindWord;
    window->WindowName = name;
    return window;
}

quint64 ObjectLayer::FindScriptWindow(const QString& kindText) {
    // WindowKindOf picks the window-kind row the text begins with. Any text after the row's word
    // is evaluated as a 16-bit number, and text that is not such a number gives "0". With a row
    // word W, "W ３" is looked up as "W3".
    const WindowKindRow* row = WindowKindOf(kindText);
    if (!row) return 0;
    QString rest = kindText.mid(qsizetype(row->word.size())).trimmed();
    QString number;
    if (!rest.isEmpty()) {
        const auto n = num::ToInt16(num::ToNumber(kvs_ ? kvs_->EvaluateValue(rest) : rest));
        number = QString::number(n ? *n : 0);
    }
    const quint64 id = LookUpWindow(View(row->word).toString() + number);
    // A found window becomes the current window and the last object.
    if (id) {
        currentWindow_ = id;
        SetLastObject(id);
    }
    return id;
}

quint64 ObjectLayer::CreateScriptWindow(const QString& kindText, const QString& name,
                                        bool visible) {
    // Asking for an existing window returns it unchanged, so the same kind text never makes a
    // second window.
    if (const quint64 found = FindScriptWindow(kindText)) return found;
    const WindowKindRow* row = WindowKindOf(kindText);
    if (!row) return 0;
    // In embedded mode no window is made: the name (the alias, or word plus number) is registered
    // to point at the host window, and returns 0 if that window is gone.
    if (embedded_) {
        // The embedding program's window stands for every window the script makes.
        const quint64 id = currentWindow_;
        if (!Find(id)) return 0;
        QString number = kindText.mid(qsizetype(row->word.size())).trimmed();
        if (!number.isEmpty()) {
            const auto n = num::ToInt16(num::ToNumber(kvs_ ? kvs_->EvaluateValue(number) : number));
            number = QString::number(n ? *n : 0);
        }
        windowRegistry_.insert(
            ObjectKey(name.isEmpty() ? View(row->word).toString() + number : NarrowName(name)), id);
        SetLastObject(id);
        return id;
    }
    const QString word = View(row->word).toString();
    QString number = kindText.mid(word.size()).trimmed();
    if (!number.isEmpty()) {
        const auto n = num::ToInt16(num::ToNumber(kvs_ ? kvs_->EvaluateValue(number) : number));
        number = QString::number(n ? *n : 0);
    }
    // An alias wins; otherwise the window is named by its word and number, as in "W2".
    const QString windowName = name.isEmpty() ? word + NarrowName(number) : NarrowName(name);
    KvsWindow* window = MakeWindow(word, windowName);
    window->setWindowTitle(QStringLiteral("Kavuno"));
    // A row number of 0 means nothing extra is applied.
    if (row->number) window->ApplyKind(row->number);
    windowRegistry_.insert(ObjectKey(windowName), window->Id());
    if (visible) {
        window->ApplyInitialState();
        window->show();
    }
    // Cleared because a new window means the script is no longer closing down.
    shuttingDown_ = false;
    const quint64 id = window->Id();
    // The events that run now may close the new window again.
    if (kvs_) kvs_->ProcessEvents();
    if (!Find(id)) return 0;
    currentWindow_ = id;
    SetLastObject(id);
    return id;
}

// The registry may keep ids of windows that were closed, so a hit counts only if Find still knows
// it.
quint64 ObjectLayer::LookUpWindow(const QString& name) const {
    const quint64 id = windowRegistry_.value(ObjectKey(name), 0);
    return Find(id) ? id : 0;
}

// Looks a name up among one window's controls, with the same stale-id check.
quint64 ObjectLayer::LookUpIn(KvsWindow* window, const QString& name) const {
    if (!window) return 0;
    const quint64 id = window->CollObj.value(ObjectKey(name), 0);
    return Find(id) ? id : 0;
}

// ---- Controls

quint64 ObjectLayer::CreateScriptObject(const QString& kindText, const QString& alias,
                                        bool visible) {
    // Window kinds go to CreateScriptWindow. Texts beginning with the menu words are reported as
    // unknown kinds here rather than being made. Everything else is made as a control.
    const QString text = kindText.trimmed();
    if (WindowKindOf(text)) return CreateScriptWindow(text, alias, visible);
    if (text.startsWith(u"メニュー") || text.startsWith(u"サブメニュー")) {
        ReportError(msg::kNoSuchObjectKind, kIconWarning, text);
        return 0;
    }
    return CreateControl(text, alias, visible);
}

// Controls are made in the current window. NewObj rewrites `name` to its normalized form and sets
// `result` to the name to register. That name is left unregistered when ValidateName returns true.
quint64 ObjectLayer::CreateControl(const QString& kindText, const QString& alias, bool visible) {
    KvsWindow* window = CurrentWindow();
    if (!window) return 0;
    QString name = kindText;
    QString result;
    const quint64 id = NewObj(window, name, alias, result);
    if (!id) return 0;
    SetLastObject(id);
    if (!result.isEmpty()) {
        if (kvs_ && ValidateName(*kvs_, result, 2, false, QStringLiteral("オブジェクト名")))
            return id;
        RegisterObjectName(window, id, result);
    }
    ScriptObject* object = Find(id);
    if (!object) return 0;
    // An object that already existed under that name is shown again too, when `visible` is set.
    if (visible) {
        if (QWidget* widget = object->Widget()) {
            widget->show();
            // A control shown in the hidden main window shows the window.
            if (window->IsMain() && !window->isVisible()) window->show();
        }
    }
    return id;
}

// `name` is an in/out parameter. The text after the kind word is evaluated, narrowed and, if
// numeric, normalized to a 16-bit integer; for example, an evaluated "03" becomes "3", so `name`
// becomes "ボタン3".
quint64 ObjectLayer::NewObj(KvsWindow* window, QString& name, const QString& alias,
                            QString& result) {
    const ObjectKind* made = KindMadeBy(name);
    if (!made || !made->make) {
        ReportError(msg::kNoSuchObjectKind, kIconWarning, name);
        return 0;
    }
    const ObjectKind& kind = *made;
    const QString word = KindWord(kind);
    QString number = name.mid(word.size()).trimmed();
    if (!number.isEmpty() && kvs_) {
        number = NarrowName(kvs_->EvaluateValue(number));
        if (num::IsNumeric(number)) {
            const auto n = num::ToInt16(num::ToNumber(number));
            if (n) number = QString::number(*n);
        }
    }
    name = word + number;
    // An existing control under the alias, or under the normalized name, is returned as it is, and
    // nothing new is made.
    if (const quint64 existing = LookUpIn(window, alias.isEmpty() ? name : alias)) {
        result = alias.isEmpty() ? name : alias;
        return existing;
    }
    // Indices count per kind and per window from 1. Prototypes take index 0 and never advance the
    // counter.
    const int index = window->Counters.value(&kind) + 1;
    QObject* object = MakeObject(kind, window);
    QWidget* widget = qobject_cast<QWidget*>(object);
    const quint64 id = Register(kind, object, window, index);
    window->Counters[&kind] = index;
    // The prototype's settings are copied before the signals are connected.
    ScriptObject& record = *Find(id);
    // Later controls take the prototype's settings.
    if (const quint64 proto = window->Prototypes.value(&kind, 0))
        if (const ScriptObject* p = Find(proto)) CopyPrototype(*p, record);
    ConnectSignals(id);
    // The widget goes into the chosen container only when that container is a widget of the same
    // window other than the window itself. There it starts at 0,0; otherwise it goes to the
    // window's current point.
    if (widget) {
        const ScriptObject* container = Find(CurrentContainer());
        if (container && container->kind != &kWindowKind && container->window == window &&
            container->Widget()) {
            widget->setParent(container->Widget());
            widget->move(0, 0);
        } else {
            widget->move(window->CurrentX, window->CurrentY);
        }
        if (kind.traits & kWindowColours) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, window->palette().color(QPalette::Window));
            widget->setPalette(palette);
        }
    }
    // Without an alias or a number, the object is still made and returned, but it gets no name to
    // register and an error asks for one. The last object still points at it.
    if (!alias.isEmpty())
        result = alias;
    else if (!number.isEmpty())
        result = name;
    else
        ReportError(msg::kSpecify, kIconInformation,
                    QStringLiteral("オブジェクトの番号または別名"));
    return id;
}

// All objects of a kind are made through `make`. A widget also gets the kind's size and stays
// hidden until the script shows it.
QObject* ObjectLayer::MakeObject(const ObjectKind& kind, KvsWindow* window) {
    // Controls are made hidden, at their kind's size.
    QObject* object = kind.make(window);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->resize(kind.size);
        widget->hide();
    }
    return object;
}

// The number-0 object of a kind, one per window. It is made on first use, registered with index 0,
// not connected to events, and recorded in Prototypes; NewObj copies its settings into every later
// control of that kind.
quint64 ObjectLayer::NullObject(KvsWindow* window, const ObjectKind& kind) {
    if (!window) return 0;
    if (const quint64 id = window->Prototypes.value(&kind, 0); Find(id)) return id;
    const quint64 id = Register(kind, MakeObject(kind, window), window, 0);
    window->Prototypes.insert(&kind, id);
    return id;
}

// An id of 0 removes a name: the key and the alias of the id it pointed to go.
void ObjectLayer::RegisterObjectName(KvsWindow* window, quint64 id, const QString& name) {
    if (!window) return;
    const QString narrowed = NarrowName(name);
    const QString key = ObjectKey(narrowed);
    if (!id) {
        const quint64 old = window->CollObj.value(key, 0);
        window->CollObAlias.remove(old);
        window->CollObj.remove(key);
        return;
    }
    // Several keys may point to one id, but only the first alias is kept. So after naming an
    // object "A" and then "B", both names find it, and ObjectNameOf still reports "A".
    window->CollObj.insert(key, id);
    if (!window->CollObAlias.contains(id)) window->CollObAlias.insert(id, narrowed);
}

void ObjectLayer::RemoveScriptObject(quint64 id) {
    ScriptObject* object = Find(id);
    if (!object) return;
    QObject* target = object->object;
    // The main window is only hidden and its timers stopped, so mainWindow_ stays valid.
    if (object->kind == &kWindowKind) {
        auto* window = static_cast<KvsWindow*>(target);
        if (window->IsMain()) {
            window->hide();
            StopTimers(window);
            return;
        }
        // Closing is set only for the length of close().
        window->Closing = true;
        window->close();
        // A window already closing ignores the request; the flag must not outlive it.
        if (Find(id)) window->Closing = false;
        return;
    }
    // For a control, the widget is hidden and a timer is stopped at once. Only the alias is
    // unregistered here; Forget removes every other key.
    if (QWidget* widget = object->Widget()) widget->hide();
    if (auto* timer = qobject_cast<QTimer*>(target)) timer->stop();
    if (KvsWindow* window = object->window) {
        const QString name = window->CollObAlias.value(id);
        if (!name.isEmpty()) RegisterObjectName(window, 0, name);
    }
    // The table entries go now; the widget itself when no procedure runs, since an event
    // handler of this very control may be waiting for its procedure to return.
    target->disconnect(this);
    Forget(id);
    Dispose(target);
}

// The window's Prop table is emptied first.
void ObjectLayer::WindowClosed(KvsWindow* window) {
    const quint64 id = window->Id();
    window->Prop.clear();
    // The window and its controls are gone for the script at once; the widgets go later.
    ForgetContents(window);
    // The window's own record goes last, after its controls, and the window is deleted at the next
    // Collect.
    window->disconnect(this);
    Forget(id);
    Dispose(window);
}

// ---- Names

QString ObjectLayer::ObjectNameOf(quint64 id) const {
    const ScriptObject* object = Find(id);
    if (!object) return QString();
    if (object->kind == &kWindowKind) {
        const auto* window = static_cast<const KvsWindow*>(object->object.data());
        return NarrowName(window->WindowName.isEmpty() ? window->WindowType : window->WindowName);
    }
    if (object->kind == &kDriveKind)
        return QStringLiteral("ドライブ") + object->object->property("kvsPath").toString();
    KvsWindow* window = object->window ? object->window.data() : CurrentWindow();
    if (window) {
        const QString alias = window->CollObAlias.value(id);
        if (!alias.isEmpty()) return NarrowName(alias);
    }
    return NarrowName(View(object->kind->NameWord()).toString() + QString::number(object->index));
}

// `position` is the index of a "の"; each following segment between "の"s is tried on its own as a
// control of the window. For example, in "W1のAのB" with position at the first "の", "A" is tried and
// then "B". A hit leaves position at the "の" after it, or at the text's end. No hit gives 0.
quint64 ObjectLayer::WalkWindowPath(KvsWindow* window, const QString& text, qsizetype& position) {
    qsizetype start = position + 1;
    while (true) {
        const qsizetype next = FindOutsideBrackets(text, u"の", start);
        const QString segment = (next < 0 ? text.mid(start) : text.mid(start, next - start));
        if (const quint64 id = LookUpIn(window, segment)) {
            if (next >= 0)
                position = next;
            else
                position = text.size();
            return id;
        }
        if (next < 0) return 0;
        start = next + 1;
    }
}

// The checks run in a fixed order: focused widget, active window, the main window's names, window
// kinds, drives, turtles, then object kinds by name word.
quint64 ObjectLayer::ResolveSpecialName(KvsWindow* window, const QString& text) {
    if (text == u"アクティブ") {
        // Gives 0 when the focused widget is no registered object.
        return IdOfWidget(QApplication::focusWidget());
    }
    if (text == u"アクティブウィンドウ") {
        if (auto* w = qobject_cast<KvsWindow*>(QApplication::activeWindow())) return w->Id();
        return CurrentWindow() ? CurrentWindow()->Id() : 0;
    }
    if (text == u"ウィンドウ０" || text == u"ウィンドウ0") return mainWindowId_;
    if (WindowKindOf(text)) return FindScriptWindow(text);
    // The check for "ドライブリスト" keeps that text from being read as a drive. The 4 skipped characters
    // are the word "ドライブ".
    if (text.startsWith(u"ドライブ") && !text.startsWith(u"ドライブリスト")) {
        const QString rest = text.mid(4).trimmed();
        return DriveObject(NarrowName(kvs_ ? kvs_->EvaluateValue(rest) : rest));
    }
    // "カメ0" is the turtle prototype in the main window. Other numbers search the main window's
    // turtles by index. An empty or non-numeric number gives 0.
    if (text.startsWith(u"カメ")) {
        const QString rest = text.mid(2).trimmed();
        if (rest.isEmpty()) return 0;
        const auto n = num::ToInt16(num::ToNumber(kvs_ ? kvs_->EvaluateValue(rest) : rest));
        if (!n) return 0;
        if (*n == 0) return NullObject(mainWindow_, TurtleKind());
        for (auto& [id, object] : objects_)
            if (object.kind == &TurtleKind() && object.index == *n && object.window == mainWindow_)
                return id;
        return 0;
    }
    const ObjectKind* kind = KindNamedBy(text);
    if (!kind || !kind->make) return 0;
    const QStringView word = View(kind->NameWord());
    const QString rest = text.mid(word.size()).trimmed();
    QString number;
    // A number that does not evaluate to a 16-bit integer gives 0, so nothing is made.
    if (!rest.isEmpty()) {
        const QString value = kvs_ ? kvs_->EvaluateValue(rest) : rest;
        const auto n = num::ToInt16(num::ToNumber(NarrowName(value)));
        if (!n) return 0;
        number = QString::number(*n);
    }
    const QString name = word.toString() + number;
    if (const quint64 id = LookUpWindow(name)) return id;
    if (const quint64 id = LookUpIn(window, name)) return id;
    // Controls are registered under the word that made them.
    if (word != kind->word)
        if (const quint64 id = LookUpIn(window, KindWord(*kind) + number)) return id;
    // No number, or 0, gives the kind's prototype, which is made if needed.
    if (number.isEmpty() || number == u"0") return NullObject(window, *kind);
    // In an embedding program's window a control is made when it is first named.
    if (embedded_) return CreateControl(name, QString(), true);
    return 0;
}

// Backslashes become slashes before QStorageInfo reads the path. Objects are cached by root path,
// so every path on the same volume gives one object. The object is parented to the layer and
// belongs to no window.
quint64 ObjectLayer::DriveObject(const QString& drive) {
    const QStorageInfo info(QString(drive).replace(u'\\', u'/'));
    if (drive.isEmpty() || !info.isValid()) return 0;
    const QString root = info.rootPath();
    if (const quint64 id = drives_.value(root, 0); Find(id)) return id;
    auto* object = new QObject(this);
    object->setProperty("kvsPath", root);
    const quint64 id = Register(kDriveKind, object, nullptr, 0);
    drives_.insert(root, id);
    return id;
}

// With `position` the caller asks for the form "XのY": the text must contain a "の", and *position
// receives the index of the "の" that ends the object part. In that form the bare pronouns are not
// checked, and a text with no "の" gives 0 without a report.
quint64 ObjectLayer::ResolveObject(const QString& rawText, bool quiet, qsizetype* position) {
    const bool needsNo = position != nullptr;
    if (rawText.trimmed().isEmpty()) {
        if (!quiet) ReportError(msg::kObjectNotGiven, kIconInformation);
        return 0;
    }
    const QString text = rawText.trimmed();
    // "そ" before a "の" reports an unclear "それ" even when quiet.
    const auto pronounThat = [&](bool alwaysReport) -> quint64 {
        const bool mark = kvs_ && kvs_->LastResult() == QString(kObjectMark);
        if (mark && Find(lastObject_)) return lastObject_;
        if (!mark && !alwaysReport) return 0;
        if (!quiet || alwaysReport) ReportError(msg::kPronounThatUnclear, kIconInformation);
        return 0;
    };
    const auto pronounThis = [&]() -> quint64 {
        if (Find(thisObject_)) return thisObject_;
        ReportError(msg::kPronounThisUnclear, kIconInformation);
        return 0;
    };
    quint64 found = 0;
    KvsWindow* lookupWindow = CurrentWindow();
    QString head = text;
    if (!needsNo && (text == u"それ" || text == u"そ")) {
        found = pronounThat(false);
        if (!found) return 0;
    } else if (!needsNo && (text == u"これ" || text == u"こ")) {
        if (!Find(thisObject_)) {
            if (!quiet) ReportError(msg::kPronounThisUnclear, kIconInformation);
            return 0;
        }
        found = thisObject_;
    } else {
        // The head grows over successive "の"s until it names a window or a control of the current
        // window. For example, in "AのBのC" with no "A" but a control "AのB", the head becomes "AのB"
        // and no points at the second "の".
        qsizetype no = FindOutsideBrackets(text, u"の");
        if (no >= 0) {
            head = text.left(no);
            if (head == u"そ") {
                if (position) *position = no;
                found = pronounThat(true);
                if (!found) return 0;
            } else if (head == u"こ") {
                if (position) *position = no;
                found = pronounThis();
                if (!found) return 0;
            } else {
                // Inside a window: the control named after it, or the window itself.
                const auto enterWindow = [&](quint64 w) {
                    // Without `position`, WalkWindowPath searches the rest for a control of the
                    // window. In the property form, only the segment up to the next "の" is tried,
                    // so the part after the last "の" stays the property. The window becomes
                    // current either way.
                    KvsWindow* window = WindowOf(w);
                    qsizetype walk = no;
                    quint64 inner = 0;
                    if (!needsNo) {
                        inner = WalkWindowPath(window, text, walk);
                    } else if (const qsizetype next = FindOutsideBrackets(text, u"の", no + 1);
                               next > 0) {
                        // The property form: a control of the window when one follows.
                        inner = LookUpIn(window, text.mid(no + 1, next - no - 1));
                        walk = next;
                    }
                    if (inner) no = walk;
                    found = inner ? inner : w;
                    currentWindow_ = w;
                };
                while (true) {
                    if (const quint64 w = LookUpWindow(head)) {
                        enterWindow(w);
                        break;
                    }
                    if (const quint64 c = LookUpIn(lookupWindow, head)) {
                        found = c;
                        break;
                    }
                    const qsizetype next = FindOutsideBrackets(text, u"の", no + 1);
                    if (next < 0) break;
                    no = next;
                    head = text.left(no);
                }
                if (!found) {
                    // Special names before the first "の" (ボタン0の内容, ウィンドウ０の名前 ...).
                    no = FindOutsideBrackets(text, u"の");
                    head = text.left(no);
                    const quint64 special = ResolveSpecialName(lookupWindow, head);
                    if (const ScriptObject* o = Find(special); o && o->kind == &kWindowKind)
                        enterWindow(special);
                    else
                        found = special;
                }
                if (position) *position = no;
            }
        } else {
            if (needsNo) return 0;
            found = LookUpWindow(text);
            if (!found) found = LookUpIn(lookupWindow, text);
            if (!found) found = ResolveSpecialName(lookupWindow, text);
        }
    }
    // The report names the head, the part that failed to resolve.
    if (!found || !Find(found)) {
        if (!quiet) ReportError(msg::kNoSuchObject, kIconWarning, head);
        return 0;
    }
    // Resolving a window also makes it current, and every resolved object becomes the last object.
    if (Find(found)->kind == &kWindowKind) currentWindow_ = found;
    SetLastObject(found);
    return found;
}

// ---- ObjectHost verbs

bool ObjectLayer::Exists(const QString& name) {
    // The last result, the last object and the current window are saved before the quiet lookup
    // and put back after it.
    const QString saved = kvs_ ? kvs_->LastResult() : QString();
    const quint64 keptLast = lastObject_;
    const quint64 keptWindow = currentWindow_;
    const quint64 id = ResolveObject(name, true);
    // A question about existence changes nothing.
    lastObject_ = keptLast;
    currentWindow_ = keptWindow;
    if (kvs_) kvs_->SetLastResult(saved);
    return id != 0;
}

bool ObjectLayer::CreateObject(const QString& kindText, const QString& alias, bool visible) {
    return CreateScriptObject(kindText, alias, visible) != 0;
}

// A name that resolves is reused. Otherwise a hidden object of that kind is made, with `alias` as
// its name.
bool ObjectLayer::UseObject(const QString& kindText, const QString& alias) {
    if (const quint64 id = ResolveObject(kindText, true)) {
        SetLastObject(id);
        return true;
    }
    return CreateScriptObject(kindText, alias, false) != 0;
}

bool ObjectLayer::RemoveObject(const QString& text) {
    const quint64 id = ResolveObject(text, true);
    if (!id) return false;
    RemoveScriptObject(id);
    return true;
}

// The item is read as a leading number of the narrowed text and used as a zero-based row; for
// example, "２" removes the third row. Rows out of range, or objects that are neither list nor
// combo box, change nothing but still return true.
bool ObjectLayer::RemoveItem(const QString& objectText, const QString& item) {
    const quint64 id = ResolveObject(objectText, true);
    ScriptObject* object = Find(id);
    if (!object) return false;
    const int at = int(num::LeadingNumber(NarrowName(item)));
    if (auto* list = qobject_cast<QListWidget*>(object->object)) {
        if (at >= 0 && at < list->count()) delete list->takeItem(at);
    } else if (auto* combo = qobject_cast<QComboBox*>(object->object)) {
        if (at >= 0 && at < combo->count()) combo->removeItem(at);
    }
    return true;
}

ScriptObjects::SelectionOutcome ObjectLayer::EditSelection(const QString& text,
                                                           SelectionEdit edit) {
    ScriptObject* object = Find(ResolveObject(text, true));
    if (!object) return SelectionOutcome::NoObject;
    QObject* widget = object->object;
    // A combo box is edited through its line edit. A combo box without one gives null here and
    // ends as NotText.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
    const bool copy = edit == SelectionEdit::Copy;
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // The delete runs only with a selection, because QLineEdit::del() with none would delete
        // the character after the cursor.
        if (copy)
            line->copy();
        else if (line->hasSelectedText())
            line->del();
        return SelectionOutcome::Done;
    }
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        if (copy)
            box->copy();
        else
            box->textCursor().removeSelectedText();
        return SelectionOutcome::Done;
    }
    return SelectionOutcome::NotText;
}

void ObjectLayer::HideObject(const QString& text) {
    // An empty text hides the turtle of the main window, making its prototype if needed.
    if (text.isEmpty()) {
        if (const quint64 turtle = NullObject(mainWindow_, TurtleKind()))
            if (QWidget* w = Find(turtle)->Widget()) w->hide();
        return;
    }
    if (ScriptObject* object = Find(ResolveObject(text, true)))
        if (QWidget* widget = object->Widget()) widget->hide();
}

void ObjectLayer::BeginAbout(const QString& text) {
    // Only one previous object is kept. After BeginAbout A, BeginAbout B, EndAbout and EndAbout,
    // the this-object is A both times.
    previousThisObject_ = thisObject_;
    thisObject_ = ResolveObject(text, false);
}

void ObjectLayer::EndAbout() {
    // If the current this-object is gone, the previous one is not restored.
    if (!Find(thisObject_)) {
        ReportError(msg::kAboutNotInUse, kIconInformation);
        return;
    }
    thisObject_ = previousThisObject_;
}

void ObjectLayer::CloseObject(const QString& text) {
    quint64 id = 0;
    // An empty text closes the active script window, or the current window if none is active. An
    // unresolved text gives 0, which RemoveScriptObject ignores.
    if (text.isEmpty()) {
        if (auto* w = qobject_cast<KvsWindow*>(QApplication::activeWindow()))
            id = w->Id();
        else if (KvsWindow* current = CurrentWindow())
            id = current->Id();
    } else {
        id = ResolveObject(text, false);
    }
    RemoveScriptObject(id);
}

// Override cursors stack, so they are restored until none is left.
void ObjectLayer::CloseDown() {
    RemoveTrayIcon();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// An id that is not a window turns embedded mode off.
void ObjectLayer::UseHostWindow(quint64 window) {
    const ScriptObject* o = Find(window);
    embedded_ = o && o->kind == &kWindowKind;
    if (embedded_) currentWindow_ = window;
}

void ObjectLayer::KeepOpen() {
    keepOpen_ = true;
}

bool ObjectLayer::ShowWindow(const QString& target, const QString& where, const QString& style) {
    quint64 id = 0;
    // "それ" counts here only while the last object is a window.
    if (target.trimmed() == u"それ" || target.trimmed() == u"そ") {
        if (kvs_ && kvs_->LastResult() == QString(kObjectMark) && Find(lastObject_) &&
            Find(lastObject_)->kind == &kWindowKind)
            id = lastObject_;
    } else {
        const QString text = target.trimmed();
        id = LookUpWindow(text);
        if (!id && (text == u"ウィンドウ０" || text == u"ウィンドウ0") && mainWindow_)
            id = mainWindowId_;
        // A kind text with no "の" makes a hidden window when none exists yet.
        if (!id && WindowKindOf(text) && FindOutsideBrackets(text, u"の") < 0)
            id = CreateScriptWindow(text, QString(), false);
    }
    ScriptObject* object = Find(id);
    if (!object || object->kind != &kWindowKind) return false;
    auto* window = static_cast<KvsWindow*>(object->object.data());
    currentWindow_ = id;
    SetLastObject(id);
    // The window may close during these events; it then counts as shown.
    if (kvs_) kvs_->ProcessEvents();
    if (!Find(id)) return true;
    // "常に手前" both sets the stays-on-top flag and records "最前面" as "1" in the window's Prop table.
    if (where.trimmed() == u"常に手前") {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->Prop.insert(QStringLiteral("最前面"), QStringLiteral("1"));
    }
    window->ApplyInitialState();
    const QString mode = style.trimmed();
    if (mode == u"モーダル" || mode == u"ダイアログ") {
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        // A modal window holds the script until it closes.
        QPointer<KvsWindow> guard = window;
        // Polls every 10 ms until the window is hidden or deleted, or a stop is requested.
        while (guard && guard->isVisible() && kvs_ && !kvs_->StopRequested) {
            kvs_->ProcessEvents();
            kvs_->Desktop().Sleep(10);
        }
        return true;
    }
    window->show();
    window->raise();
    return true;
}

// ---- Tray icon

void ObjectLayer::AddTrayIcon() {
    // The layer has one tray icon. Each call hands it to the current window and takes that
    // window's icon and title.
    KvsWindow* window = CurrentWindow();
    if (!window) return;
    if (!tray_) {
        tray_ = std::make_unique<QSystemTrayIcon>();
        connect(tray_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    KvsWindow* owner = WindowOf(tray_->property("kvsOwner").toULongLong());
                    if (!owner) return;
                    owner->raise();
                    owner->activateWindow();
                    // A right click (Context) sets mouse button 2, then runs both the right-click
                    // and the button-up procedures of the owner.
                    switch (reason) {
                    case QSystemTrayIcon::Trigger:
                        RunWindowEvent(owner, QStringLiteral("をクリック"));
                        break;
                    case QSystemTrayIcon::DoubleClick:
                        RunWindowEvent(owner, QStringLiteral("をダブルクリック"));
                        break;
                    case QSystemTrayIcon::Context:
                        event_.mouseButton = 2;
                        RunWindowEvent(owner, QStringLiteral("を右クリック"));
                        RunWindowEvent(owner, QStringLiteral("でマウスのボタンを上げる"));
                        break;
                    default:
                        break;
                    }
                });
    }
    tray_->setProperty("kvsOwner", window->Id());
    QIcon icon = window->windowIcon();
    // A window without an icon shows the turtle picture.
    if (icon.isNull()) icon = QIcon(TurtlePicture());
    tray_->setIcon(icon);
    trayTip_ = window->windowTitle().left(128);
    tray_->setToolTip(trayTip_);
    tray_->show();
}

void ObjectLayer::RemoveTrayIcon() {
    if (tray_) tray_->hide();
}

void ObjectLayer::ShowTrayBalloon(const QString& text, int style) {
    if (!tray_) return;
    // Only the bits in 0x70 choose the icon. For example, style 52 gives 52 & 0x70 = 48, which is
    // Warning; 16 is Critical, and anything else is Information. The balloon shows for 15000 ms.
    const int kind = style & 0x70;
    const QSystemTrayIcon::MessageIcon icon = kind == 48   ? QSystemTrayIcon::Warning
                                              : kind == 16 ? QSystemTrayIcon::Critical
                                                           : QSystemTrayIcon::Information;
    tray_->showMessage(trayTip_.left(64), text.left(256), icon, 15000);
}

// ---- Keys

bool ObjectLayer::SendKeys(const QString& keys, const QString& target, bool raw, QString& error) {
    // The target is activated first; on failure `error` holds the reason and no keys are sent.
    if (!ActivateX11Window(target, &error)) return false;
    return raw ? SendRawKeysX11(keys, &error) : SendKeysX11(keys, &error);
}

QString ObjectLayer::EventValue(EventField field) {
    switch (field) {
    case EventField::MouseButton:
        return QString::number(event_.mouseButton);
    case EventField::MouseX:
        return QString::number(event_.mouseX);
    case EventField::MouseY:
        return QString::number(event_.mouseY);
    case EventField::KeyName:
        return event_.keyName;
    // For example, key code 65 with shift 1 gives "65,1".
    case EventField::KeyCodeAndShift:
        return QString::number(event_.keyCode) + u',' + QString::number(event_.shift);
    case EventField::DroppedFiles:
        return event_.droppedFiles;
    }
    return QString();
}

QString ObjectLayer::ScreenValue(ScreenFact fact) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Font names are answered even when there is no primary screen; every other fact is "0" then.
    if (fact == ScreenFact::Fonts) return JoinAsList(InstalledFamilies());
    if (!screen) return QStringLiteral("0");
    switch (fact) {
    case ScreenFact::Width:
        return QString::number(screen->size().width());
    case ScreenFact::Height:
        return QString::number(screen->size().height());
    case ScreenFact::MouseX:
        return QString::number(QCursor::pos(screen).x());
    case ScreenFact::MouseY:
        return QString::number(QCursor::pos(screen).y());
    case ScreenFact::Fonts:
        break;
    }
    return QStringLiteral("0");
}

QString ObjectLayer::ContainerPosition() {
    const quint64 container = CurrentContainer();
    // The main window has no script name of its own.
    const QString name =
        container == mainWindowId_ ? QStringLiteral("ウィンドウ0") : NameOf(container);
    QString position;
    if (name.isEmpty() || !GetProperty(name + QStringLiteral("の位置"), position)) return QString();
    return position;
}

int ObjectLayer::WindowPointer() {
    // Answers the current window's cursor number, or 0 without a window.
    const KvsWindow* window = CurrentWindow();
    const ScriptObject* object = window ? Find(window->Id()) : nullptr;
    return object ? object->cursorNumber : 0;
}

bool ObjectLayer::KeyDown(int virtualKey) {
    // Without an answer from X11, only these codes can be checked: 1, 2 and 4 map to the left,
    // right and middle mouse buttons, and 16, 17 and 18 to Shift, Control and Alt. Every other
    // code answers false.
    if (const std::optional<bool> down = X11KeyDown(virtualKey)) return *down;
    // Without an X display only what Qt knows of the program's own input is left: the
    // modifier keys and the mouse buttons.
    switch (virtualKey) {
    case 1:
        return QGuiApplication::mouseButtons() & Qt::LeftButton;
    case 2:
        return QGuiApplication::mouseButtons() & Qt::RightButton;
    case 4:
        return QGuiApplication::mouseButtons() & Qt::MiddleButton;
    case 16:
        return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    case 17:
        return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    case 18:
        return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    default:
        return false;
    }
}

void ObjectLayer::SetPressedKey(const QString& keyName) {
    // An unknown key name keeps the previous key code, while shift falls back to what KeyCodeOf
    // left, 0 if untouched. The key name is then rebuilt from code and shift.
    int code = event_.keyCode;
    int shift = 0;
    if (KeyCodeOf(keyName, code, shift)) event_.keyCode = code;
    event_.shift = shift;
    event_.keyName = KeyNameOf(event_.keyCode, event_.shift);
}

// ---- Settings

bool ObjectLayer::ApplySetting(WindowSetting setting, const QString& value) {
    // The pointer and the container are not properties, so they are handled by their own methods.
    if (setting == WindowSetting::Pointer) return SetProgramPointer(value);
    if (setting == WindowSetting::Container) return ChooseContainer(value);
    PropertyRequest request;
    request.SetPlain = request.SetNormal = value;
    // Font settings go to the current container, but the background always goes to the current
    // window.
    quint64 id = CurrentContainer();
    switch (setting) {
    case WindowSetting::Background:
        id = CurrentWindow() ? CurrentWindow()->Id() : 0;
        request.Koumoku = QStringLiteral("背景");
        break;
    case WindowSetting::FontSize:
        request.Koumoku = QStringLiteral("フォントサイズ");
        request.SetNum = float(num::ToNumber(value));
        break;
    case WindowSetting::FontName:
    default:
        request.Koumoku = QStringLiteral("フォント名");
        break;
    }
    bool wrong = false;
    // With no target, 0, nothing is written and the result is false.
    return id && WriteProperty(id, request, wrong);
}

bool ObjectLayer::ChooseContainer(const QString& text) {
    const quint64 id = ResolveObject(text, false);
    const ScriptObject* chosen = Find(id);
    if (!chosen) return false;
    // A window clears the chosen container. A control with the container trait makes its window
    // current and itself the container. Anything else is refused without a change.
    if (chosen->kind == &kWindowKind) {
        currentWindow_ = id;
        currentContainer_ = 0;
    } else if ((chosen->kind->traits & kContainer) && chosen->window) {
        currentWindow_ = chosen->window->Id();
        currentContainer_ = id;
    } else {
        return false;
    }
    // The turtle, once it exists, draws in the chosen container.
    const ScriptObject* turtle =
        Find(mainWindow_ ? mainWindow_->Prototypes.value(&TurtleKind(), 0) : 0);
    const ScriptObject* container = Find(CurrentContainer());
    if (turtle && turtle->Widget() && container && container->Widget() &&
        turtle->Widget()->parentWidget() != container->Widget()) {
        QWidget* sprite = turtle->Widget();
        // setParent hides a widget, so the turtle's visibility is saved first and restored after
        // the move.
        const bool shown = !sprite->isHidden();
        sprite->setParent(container->Widget());
        sprite->setVisible(shown);
    }
    return true;
}

bool ObjectLayer::SetProgramPointer(const QString& text) {
    QCursor custom;
    // A negative pointer is an unknown text. Pointer 0 removes every override cursor.
    const int pointer = PointerFromText(text, custom);
    if (pointer < 0) return false;
    if (pointer == 0) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return true;
    }
    const QCursor cursor = pointer == kCustomPointer ? custom : QCursor(CursorShapeOf(pointer));
    // The top override cursor is replaced rather than a new one pushed, so repeated settings never
    // deepen the stack.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(cursor);
    else
        QApplication::setOverrideCursor(cursor);
    return true;
}

} // namespace kvs
