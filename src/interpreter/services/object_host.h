// The narrow interface through which the core reaches script objects (windows, controls,
// plugins). The core holds no pointer to an object: it names them, and the host resolves
// the names each time. Every default answers as a host without objects does.
#pragma once

#include "resources/messages.h"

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

class ObjectHost {
public:
    virtual ~ObjectHost() = default;

    // Whether this host makes real objects (false: no display, or a host without objects).
    virtual bool HasObjects() const { return false; }

    // The value of an object property written as "object の property"; false when the
    // text names no property of an object.
    virtual bool GetProperty(const QString& text, QString& value) {
        (void)text;
        (void)value;
        return false;
    }
    // Whether a script object of that name exists.
    virtual bool Exists(const QString& name) {
        (void)name;
        return false;
    }
    // Sets an object property written as "object の property" from its value text; false
    // when the target names no property of an object.
    virtual bool SetProperty(const QString& target, const QString& valueText) {
        (void)target;
        (void)valueText;
        return false;
    }
    // Shows the window that the text names (creating it when the text starts with a
    // window-type word); false when the text names no window.
    virtual bool ShowWindow(const QString& target, const QString& where, const QString& style) {
        (void)target;
        (void)where;
        (void)style;
        return false;
    }

    // Makes the object that a kind text names ("ボタン1", "ウィンドウ2" ...), registered under
    // the alias when one is given; shown when visible. Returns whether an object exists.
    virtual bool CreateObject(const QString& kindText, const QString& alias, bool visible) {
        (void)kindText;
        (void)alias;
        (void)visible;
        return false;
    }
    // Makes the named object "その": found quietly, else made hidden.
    virtual bool UseObject(const QString& kindText, const QString& alias) {
        return CreateObject(kindText, alias, false);
    }
    // Deletes the object that the text names; false when it names none (quietly).
    virtual bool RemoveObject(const QString& text) {
        (void)text;
        return false;
    }
    // Removes item `item` (counted from 0) of a list object; false when the text names no
    // object.
    virtual bool RemoveItem(const QString& objectText, const QString& item) {
        (void)objectText;
        (void)item;
        return false;
    }
    // A text object's selection copied to the clipboard or deleted ("コピー", "削除" of an
    // object): whether the text named an object, and whether that object edits text.
    enum class SelectionEdit { Copy, Clear };
    enum class SelectionOutcome { NoObject, Done, NotText };
    virtual SelectionOutcome EditSelection(const QString& text, SelectionEdit edit) {
        (void)text;
        (void)edit;
        return SelectionOutcome::NoObject;
    }
    // Hides the named object; empty text hides the turtle.
    virtual void HideObject(const QString& text) { (void)text; }
    // "～について" and its end: the object "これ".
    virtual void BeginAbout(const QString& text) { (void)text; }
    virtual void EndAbout() {}
    // Closes the named window (empty: the active window of the program).
    virtual void CloseObject(const QString& text) { (void)text; }
    // Refuses the close request being handled, once.
    virtual void KeepOpen() {}

    // The task-tray icon of the program.
    virtual void AddTrayIcon() {}
    virtual void RemoveTrayIcon() {}
    // Shows a balloon at the tray icon (the style chooses its icon).
    virtual void ShowTrayBalloon(const QString& text, int style) {
        (void)text;
        (void)style;
    }
    // Types keys into the program named by `target` (a task number or a window title; empty:
    // whatever has the focus): in key notation, or character by character when raw. False
    // with a reason when the keys cannot be sent.
    virtual bool SendKeys(const QString& keys, const QString& target, bool raw, QString& error) {
        (void)keys;
        (void)target;
        (void)raw;
        error = msg::Text(msg::kNoScreenForKeys);
        return false;
    }

    // The last event's data, and the key that a key procedure hands back to its control.
    virtual QString EventValue(EventField field) {
        (void)field;
        return QString();
    }
    virtual void SetPressedKey(const QString& keyName) { (void)keyName; }

    // A fact about the screen: a number, or for the fonts a list text.
    virtual QString ScreenValue(ScreenFact fact) {
        return fact == ScreenFact::Fonts ? QString() : QStringLiteral("0");
    }
    // The position ("left,top", as the property "位置" gives it) of the current container,
    // where drawing and new controls go; empty without one.
    virtual QString ContainerPosition() { return QString(); }
    // The mouse pointer number of the current window; 0 (the standard pointer) without one.
    virtual int WindowPointer() { return 0; }
    // Whether the key of a virtual-key code (Shift 16, Ctrl 17, Alt 18; mouse buttons 1, 2,
    // 4) is down now. Without a keyboard no key is down.
    virtual bool KeyDown(int virtualKey) {
        (void)virtualKey;
        return false;
    }

    // Applies a setting item to the current window or container, or, for the pointer, to
    // the whole program; false when there is nothing to apply it to.
    virtual bool ApplySetting(WindowSetting setting, const QString& value) {
        (void)setting;
        (void)value;
        return false;
    }

    // The script name of an object by its id; the id of the object a text names (0: none).
    virtual QString NameOf(quint64 object) {
        (void)object;
        return QString();
    }
    virtual quint64 ResolveName(const QString& text) {
        (void)text;
        return 0;
    }
    // Object operations refer to this window of an embedding program from now on.
    virtual void UseHostWindow(quint64 window) { (void)window; }

    // Forgets every object of the previous run.
    virtual void ResetObjectState() {}
    // After a run: the task-tray icon goes, the mouse pointer is the default again.
    virtual void CloseDown() {}
    // Called before pending events run: objects that scripts deleted may be freed now.
    virtual void Collect() {}
    // Whether an object can still deliver events (a shown window, a running timer, the
    // tray icon); the wait for events goes on while one can.
    virtual bool HasEventSources() const { return false; }
};

} // namespace kvs
