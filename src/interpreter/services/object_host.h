// The narrow interfaces through which the core reaches script objects (windows, controls),
// one per family: objects and their properties, windows, facts about the screen, the
// keyboard, the last event, the task-tray icon. The core holds no pointer to an object: it
// names them, and the host resolves the names each time.
//
// Every default answers as a host without objects does, after passing the call on to the
// desktop module's family where one stands behind (late_loadable.h). Loaded(true) marks the
// calls that load the module: making or naming an object, questions only a desktop can
// answer.
#pragma once

#include "resources/messages.h"
#include "resources/window_kinds.h"
#include "services/late_loadable.h"
#include "text/brackets.h"

#include <QString>

namespace kvs {

// The data of the last window event that the event functions read.
enum class EventField { MouseButton, MouseX, MouseY, KeyName, KeyCodeAndShift, DroppedFiles };

// Facts about the screen. Without a screen the numbers are 0 and the font list is empty.
enum class ScreenFact { Width, Height, MouseX, MouseY, Fonts };

// The setting items that act on windows, with the value each one is given:
// Background: the value text as written (the colour conversion evaluates it);
// Container: the text naming the object; FontSize: a number; FontName, Pointer: the
// evaluated value.
enum class WindowSetting { Background, Container, FontSize, FontName, Pointer };

// Objects and their properties, and the objects' part in a run.
class ScriptObjects : public LateLoadable<ScriptObjects> {
public:
    // Whether this host makes real objects (false: no display, or a host without objects).
    // Asked before an object is made.
    virtual bool HasObjects() const {
        const ScriptObjects* late = Loaded(true);
        return late && late->HasObjects();
    }
    // Whether a script object of that name exists.
    virtual bool Exists(const QString& name) {
        ScriptObjects* late = Loaded(true);
        return late && late->Exists(name);
    }
    // Makes the object that a kind text names ("ボタン1", "ウィンドウ2" ...), registered under
    // the alias when one is given; shown when visible. Returns whether an object exists.
    virtual bool CreateObject(const QString& kindText, const QString& alias, bool visible) {
        ScriptObjects* late = Loaded(true);
        return late && late->CreateObject(kindText, alias, visible);
    }
    // Makes the named object "その": found quietly, else made hidden.
    virtual bool UseObject(const QString& kindText, const QString& alias) {
        if (ScriptObjects* late = Loaded(true)) return late->UseObject(kindText, alias);
        return CreateObject(kindText, alias, false);
    }
    // Deletes the object that the text names; false when it names none (quietly).
    virtual bool RemoveObject(const QString& text) {
        ScriptObjects* late = Loaded(true);
        return late && late->RemoveObject(text);
    }
    // Removes item `item` (counted from 0) of a list object; false when the text names no
    // object.
    virtual bool RemoveItem(const QString& objectText, const QString& item) {
        ScriptObjects* late = Loaded(true);
        return late && late->RemoveItem(objectText, item);
    }

    // The value of an object property written as "object の property"; false when the
    // text names no property of an object. Only such a text can name an object that was
    // never made (as the prototypes are).
    virtual bool GetProperty(const QString& text, QString& value) {
        ScriptObjects* late = Loaded(NamesProperty(text));
        return late && late->GetProperty(text, value);
    }
    // Sets an object property written as "object の property" from its value text; false
    // when the target names no property of an object.
    virtual bool SetProperty(const QString& target, const QString& valueText) {
        ScriptObjects* late = Loaded(NamesProperty(target));
        return late && late->SetProperty(target, valueText);
    }
    // A text object's selection copied to the clipboard or deleted ("コピー", "削除" of an
    // object): whether the text named an object, and whether that object edits text.
    // Before the desktop is loaded no object holds a selection.
    enum class SelectionEdit { Copy, Clear };
    enum class SelectionOutcome { NoObject, Done, NotText };
    virtual SelectionOutcome EditSelection(const QString& text, SelectionEdit edit) {
        ScriptObjects* late = Loaded(false);
        return late ? late->EditSelection(text, edit) : SelectionOutcome::NoObject;
    }

    // "～について" and its end: the object "これ".
    virtual void BeginAbout(const QString& text) {
        if (ScriptObjects* late = Loaded(true)) late->BeginAbout(text);
    }
    virtual void EndAbout() {
        if (ScriptObjects* late = Loaded(false)) late->EndAbout();
    }

    // The script name of an object by its id; the id of the object a text names (0: none).
    virtual QString NameOf(quint64 object) {
        ScriptObjects* late = Loaded(false);
        return late ? late->NameOf(object) : QString();
    }
    virtual quint64 ResolveName(const QString& text) {
        ScriptObjects* late = Loaded(true);
        return late ? late->ResolveName(text) : 0;
    }
    // Object operations refer to this window of an embedding program from now on.
    virtual void UseHostWindow(quint64 window) {
        if (ScriptObjects* late = Loaded(true)) late->UseHostWindow(window);
    }

    // Forgets every object of the previous run.
    virtual void ResetObjectState() {
        if (ScriptObjects* late = Loaded(false)) late->ResetObjectState();
    }
    // After a run: the task-tray icon goes, the mouse pointer is the default again.
    virtual void CloseDown() {
        if (ScriptObjects* late = Loaded(false)) late->CloseDown();
    }
    // Called before pending events run: objects that scripts deleted may be freed now.
    virtual void Collect() {
        if (ScriptObjects* late = Loaded(false)) late->Collect();
    }
    // Whether an object can still deliver events (a shown window, a running timer, the
    // tray icon); the wait for events goes on while one can.
    virtual bool HasEventSources() const {
        const ScriptObjects* late = Loaded(false);
        return late && late->HasEventSources();
    }

    // Whether a text can name an object's property: an object, "の", a property.
    static bool NamesProperty(const QString& text) { return FindOutsideBrackets(text, u"の") > 0; }
};

// Windows (and objects) shown, hidden and closed, and the settings of the current window.
class WindowHost : public LateLoadable<WindowHost> {
public:
    // Shows the window that the text names (creating it when the text starts with a
    // window-type word); false when the text names no window. Only a window word names a
    // window before any object was made.
    virtual bool ShowWindow(const QString& target, const QString& where, const QString& style) {
        WindowHost* late = Loaded(res::WindowKindOf(target.trimmed()) != nullptr);
        return late && late->ShowWindow(target, where, style);
    }
    // Hides the named object; empty text hides the turtle.
    virtual void HideObject(const QString& text) {
        if (WindowHost* late = Loaded(!text.isEmpty())) late->HideObject(text);
    }
    // Closes the named window (empty: the active window of the program).
    virtual void CloseObject(const QString& text) {
        if (WindowHost* late = Loaded(false)) late->CloseObject(text);
    }
    // Refuses the close request being handled, once.
    virtual void KeepOpen() {
        if (WindowHost* late = Loaded(false)) late->KeepOpen();
    }
    // Applies a setting item to the current window or container, or, for the pointer, to
    // the whole program; false when there is nothing to apply it to.
    virtual bool ApplySetting(WindowSetting setting, const QString& value) {
        WindowHost* late = Loaded(true);
        return late && late->ApplySetting(setting, value);
    }
};

// Facts about the screen and the current window, which only a desktop knows.
class ScreenFacts : public LateLoadable<ScreenFacts> {
public:
    // A fact about the screen: a number, or for the fonts a list text.
    virtual QString ScreenValue(ScreenFact fact) {
        if (ScreenFacts* late = Loaded(true)) return late->ScreenValue(fact);
        return fact == ScreenFact::Fonts ? QString() : QStringLiteral("0");
    }
    // The position ("left,top", as the property "位置" gives it) of the current container,
    // where drawing and new controls go; empty without one. The main window is there as
    // soon as the desktop is.
    virtual QString ContainerPosition() {
        ScreenFacts* late = Loaded(true);
        return late ? late->ContainerPosition() : QString();
    }
    // The mouse pointer number of the current window; 0 (the standard pointer) without one.
    virtual int WindowPointer() {
        ScreenFacts* late = Loaded(false);
        return late ? late->WindowPointer() : 0;
    }
};

// The keyboard: keys held down, keys typed into other programs.
class Keyboard : public LateLoadable<Keyboard> {
public:
    // Whether the key of a virtual-key code (Shift 16, Ctrl 17, Alt 18; mouse buttons 1, 2,
    // 4) is down now. Without a keyboard no key is down.
    virtual bool KeyDown(int virtualKey) {
        Keyboard* late = Loaded(true);
        return late && late->KeyDown(virtualKey);
    }
    // Types keys into the program named by `target` (a task number or a window title; empty:
    // whatever has the focus): in key notation, or character by character when raw. False
    // with a reason when the keys cannot be sent.
    virtual bool SendKeys(const QString& keys, const QString& target, bool raw, QString& error) {
        if (Keyboard* late = Loaded(true)) return late->SendKeys(keys, target, raw, error);
        error = msg::Text(msg::kNoScreenForKeys);
        return false;
    }
};

// The last event: its data, and the key that a key procedure hands back to its control.
class EventFacts : public LateLoadable<EventFacts> {
public:
    virtual QString EventValue(EventField field) {
        EventFacts* late = Loaded(false);
        return late ? late->EventValue(field) : QString();
    }
    virtual void SetPressedKey(const QString& keyName) {
        if (EventFacts* late = Loaded(false)) late->SetPressedKey(keyName);
    }
};

// The task-tray icon of the program.
class TrayIcon : public LateLoadable<TrayIcon> {
public:
    virtual void AddTrayIcon() {
        if (TrayIcon* late = Loaded(true)) late->AddTrayIcon();
    }
    virtual void RemoveTrayIcon() {
        if (TrayIcon* late = Loaded(false)) late->RemoveTrayIcon();
    }
    // Shows a balloon at the tray icon (the style chooses its icon).
    virtual void ShowTrayBalloon(const QString& text, int style) {
        if (TrayIcon* late = Loaded(true)) late->ShowTrayBalloon(text, style);
    }
};

// Every family in one object, as the object layer implements them. Given as the services'
// objects, such a host also serves each object family the services leave open.
class ObjectHost : public ScriptObjects,
                   public WindowHost,
                   public ScreenFacts,
                   public Keyboard,
                   public EventFacts,
                   public TrayIcon {};

} // namespace kvs
