// The narrow interface through which the core reaches script objects (windows, controls,
// plugins). The core holds no pointer to an object: it names them.
#pragma once

#include <QString>

namespace kvs {

class ObjectHost {
public:
    virtual ~ObjectHost() = default;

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
    // Shows a balloon at the tray icon (the style chooses its icon).
    virtual void ShowTrayBalloon(const QString& text, int style) {
        (void)text;
        (void)style;
    }
    // Forgets every object of the previous run.
    virtual void ResetObjectState() {}
};

} // namespace kvs
