// The object layer: script windows and controls on Qt widgets, found by their script names,
// read and changed through their Japanese property names, and reporting their events to
// the script's procedures. Every script object has an id that is never reused; tables hold
// ids (or QPointer), never plain pointers, so an object deleted by an event procedure
// leaves nothing dangling.
#pragma once

#include "objects/kvs_window.h"
#include "resources/messages.h"
#include "services/object_host.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QListWidget;
class QSystemTrayIcon;
class QWidget;

namespace kvs {

class Kvs;

struct ObjectKind;

// What the layer knows of one script object besides its widget.
// Shows the folders of a folder in a folder list, which remembers the folder.
void FillFolderList(QListWidget* list, const QString& path);

struct ScriptObject {
    quint64 id = 0;
    const ObjectKind* kind = nullptr; // its row: what it is made of, its events, its properties
    int index = 0;                    // element of its kind's control array; 0 is the prototype
    QPointer<QObject> object;         // the widget, or the QTimer of a timer
    QPointer<KvsWindow> window;
    QList<const QObject*> parts; // the object and the parts of it that report events
    qint64 foreColour = -1;      // colours as scripts wrote them; -1: the widget's default
    qint64 backColour = -1;
    qint64 maskColour = -1;
    QString pictureFile; // "絵"
    QString cursorFile;  // "マウスカーソル" 99
    int cursorNumber = 0;
    QString tag;  // "情報"
    int dock = 0; // "配置": 0 none, 1 top, 2 bottom, 3 left, 4 right
    int oleDrop = 1;
    int borderStyle = 0;
    int drawMode = 13;
    int drawStyle = 0;
    int fillStyle = 1;
    int scale = 0;
    int imeMode = 0;
    int shape = 0; // shapes: 0..5
    int lineWidth = 1;
    qint64 lineColour = 0;
    int lineStyle = 1;
    bool autoSize = false;
    bool autoRedraw = true;
    bool transparent = false;
    bool stretch = false;
    bool accessKey = true;
    bool tabStop = true;
    int tabIndex = 0;
    QString mask; // text boxes: password character
    QWidget* Widget() const;
};

// The data of the last event, read by the event functions.
struct EventData {
    int mouseButton = 0;
    int mouseX = 0;
    int mouseY = 0;
    int keyCode = 0;
    int shift = 0;
    QString keyName;
    QString droppedFiles;
};

// What a property handler receives (the field names are those of the plugin contract).
struct PropertyRequest {
    QString Koumoku;     // the property name
    QString SetPlain;    // the value as written
    QString SetNormal;   // the value evaluated (a list as written)
    float SetNum = 0;    // its number
    bool Listed = false; // SetNormal is a comma list as written, its pieces not evaluated
};

class ObjectLayer : public QObject, public ObjectHost {
    Q_OBJECT
public:
    ObjectLayer();
    ~ObjectLayer() override;

    // The interpreter whose procedures the events run; set once before a run.
    void SetInterpreter(Kvs* kvs) { kvs_ = kvs; }
    Kvs* Interpreter() const { return kvs_; }
    // A kind beyond the standard ones (object_kinds.h); the row must outlive the layer.
    void AddKind(const ObjectKind& kind) { kinds_.push_back(&kind); }

    // ---- Objects and their properties
    bool HasObjects() const override { return true; }
    bool Exists(const QString& name) override;
    bool CreateObject(const QString& kindText, const QString& alias, bool visible) override;
    bool UseObject(const QString& kindText, const QString& alias) override;
    bool RemoveObject(const QString& text) override;
    bool RemoveItem(const QString& objectText, const QString& item) override;
    bool GetProperty(const QString& text, QString& value) override;
    bool SetProperty(const QString& target, const QString& valueText) override;
    SelectionOutcome EditSelection(const QString& text, SelectionEdit edit) override;
    void BeginAbout(const QString& text) override;
    void EndAbout() override;
    QString NameOf(quint64 object) override { return ObjectNameOf(object); }
    quint64 ResolveName(const QString& text) override { return ResolveObject(text, true); }
    void UseHostWindow(quint64 window) override;
    void ResetObjectState() override;
    void CloseDown() override;
    void Collect() override;
    bool HasEventSources() const override;
    // ---- Windows
    bool ShowWindow(const QString& target, const QString& where, const QString& style) override;
    void HideObject(const QString& text) override;
    void CloseObject(const QString& text) override;
    void KeepOpen() override;
    bool ApplySetting(WindowSetting setting, const QString& value) override;
    // ---- The screen, the keyboard, the last event, the tray icon
    QString ScreenValue(ScreenFact fact) override;
    QString ContainerPosition() override;
    int WindowPointer() override;
    bool KeyDown(int virtualKey) override;
    bool SendKeys(const QString& keys, const QString& target, bool raw, QString& error) override;
    QString EventValue(EventField field) override;
    void SetPressedKey(const QString& keyName) override;
    void AddTrayIcon() override;
    void RemoveTrayIcon() override;
    void ShowTrayBalloon(const QString& text, int style) override;

    // ---- Objects and names
    // The object that a text names (windows, controls, pronouns, special names). position
    // < 0: the whole text may be the name; else the object must be followed by "の", and
    // position receives where that "の" is. 0 when nothing answers.
    quint64 ResolveObject(const QString& text, bool quiet, qsizetype* position = nullptr);
    // Makes the object that a kind text names (the create verbs).
    quint64 CreateScriptObject(const QString& kindText, const QString& alias, bool visible);
    QString ObjectNameOf(quint64 id) const;
    ScriptObject* Find(quint64 id);
    const ScriptObject* Find(quint64 id) const;
    KvsWindow* WindowOf(quint64 id) const;
    KvsWindow* MainWindow() const { return mainWindow_; }
    KvsWindow* CurrentWindow() const;
    // Where new controls go: the frame or picture box chosen by the setting "場所" while
    // its window is the current one, else the current window.
    quint64 CurrentContainer() const;
    quint64 LastObject() const { return lastObject_; }
    quint64 ThisObject() const { return thisObject_; }
    // Deletes an object: hidden and unregistered at once, freed when no event procedure
    // runs (so that an event procedure may delete its own control or window).
    void RemoveScriptObject(quint64 id);
    // The id of the script object that a widget (or one of its parts) belongs to; 0: none.
    quint64 IdOfWidget(const QObject* widget) const;

    // ---- Properties
    // Reads or writes a property of an object; false when neither the object's kind nor
    // the common properties know the name. wrongDirection: the property works only the
    // other way.
    bool ReadProperty(quint64 id, const QString& name, QString& value, bool& wrongDirection);
    bool WriteProperty(quint64 id, const PropertyRequest& request, bool& wrongDirection);
    // The items of the value written (x,y ...): the evaluated pieces of a list written out,
    // else the items of the list value.
    QStringList ListValues(const PropertyRequest& request);
    // Places the anchored objects of a container after its size changed.
    void LayOutAnchors(KvsWindow* window, QWidget* container);

    // ---- Events
    // Runs the first procedure of the event's candidate names; true when one ran.
    bool RunEvent(quint64 id, const QString& phrase);
    bool RunWindowEvent(KvsWindow* window, const QString& phrase);
    // A timer's tick, which does not come again while its procedure runs.
    void RunTimer(quint64 id);
    EventData& Event() { return event_; }
    // Called by a window when it closes for good, and when it is destroyed.
    void WindowClosed(KvsWindow* window);
    // The timers of a window stop for good (the main window closes but stays loaded).
    void StopTimers(KvsWindow* window);
    void ForgetContents(KvsWindow* window);
    // Frees an object that the script no longer reaches when the script next lets events
    // run from its main flow: until then an event handler of this very object (waiting for
    // its procedure to return) may still use it.
    void Dispose(QObject* object);
    void SetCurrentWindow(KvsWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KvsWindow;
    quint64 NewId() { return ++lastId_; }
    quint64 Register(const ObjectKind& kind, QObject* object, KvsWindow* window, int index);
    void Forget(quint64 id);
    KvsWindow* MakeWindow(const QString& kindWord, const QString& name);
    quint64 CreateScriptWindow(const QString& kindText, const QString& name, bool visible);
    quint64 FindScriptWindow(const QString& kindText);
    quint64 CreateControl(const QString& kindText, const QString& alias, bool visible);
    quint64 NewObj(KvsWindow* window, QString& name, const QString& alias, QString& result);
    quint64 NullObject(KvsWindow* window, const ObjectKind& kind);
    QObject* MakeObject(const ObjectKind& kind, KvsWindow* window);
    // The kind of the longest kind word (or, for names, name word) a text begins with.
    const ObjectKind* KindMadeBy(QStringView text) const;
    const ObjectKind* KindNamedBy(QStringView text) const;
    void CopyPrototype(const ScriptObject& from, ScriptObject& to);
    void ConnectSignals(quint64 id);
    void RegisterObjectName(KvsWindow* window, quint64 id, const QString& name);
    quint64 ResolveSpecialName(KvsWindow* window, const QString& text);
    quint64 DriveObject(const QString& drive);
    quint64 LookUpIn(KvsWindow* window, const QString& name) const;
    quint64 LookUpWindow(const QString& name) const;
    quint64 WalkWindowPath(KvsWindow* window, const QString& text, qsizetype& position);
    void SetLastObject(quint64 id);
    bool RunProcedureFor(const QString& name, quint64 eventObject);
    bool RouteControlEvent(quint64 id, QObject* watched, QEvent* event);
    bool RouteKey(quint64 id, KvsWindow* window, QEvent* event);
    void RouteDrop(quint64 id, KvsWindow* window, QEvent* event);
    void ReportError(msg::Id id, int icon, const QString& replacement = QString());
    bool SplitReference(const QString& text, quint64& id, QString& name);
    // The setting "場所": the window, frame or picture box that a text names.
    bool ChooseContainer(const QString& text);
    // The setting "マウスカーソル": the pointer over every window of the program.
    bool SetProgramPointer(const QString& text);

    Kvs* kvs_ = nullptr;
    std::vector<const ObjectKind*> kinds_; // the standard kinds and those added
    quint64 lastId_ = 0;
    std::unordered_map<quint64, ScriptObject> objects_;
    QHash<const QObject*, quint64> idOfWidget_;
    QPointer<KvsWindow> mainWindow_;
    quint64 mainWindowId_ = 0; // read without the window, which may be going
    quint64 currentWindow_ = 0;
    quint64 currentContainer_ = 0;           // a frame or picture box; 0: the current window
    QHash<QString, quint64> windowRegistry_; // folded name -> window id
    QHash<QString, quint64> drives_;         // mount path -> drive object id
    quint64 lastObject_ = 0;
    quint64 thisObject_ = 0;
    quint64 previousThisObject_ = 0;
    bool keepOpen_ = false;
    bool shuttingDown_ = false;
    bool embedded_ = false;   // an embedding program's window is the current window
    bool sendingKey_ = false; // a changed key being handed back to its control
    int procedureDepth_ = 0;  // event procedures running
    QList<QPointer<QObject>> disposed_;
    EventData event_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QString trayIconFile_;
    QString trayTip_;
};

// The key of name tables: without regard to letter case or character width.
QString ObjectKey(const QString& name);
// Full-width letters and digits to half-width, as names are registered.
QString NarrowName(const QString& name);

} // namespace kvs
