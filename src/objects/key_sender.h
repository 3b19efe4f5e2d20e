// Typing keys into other programs on the X display with the XTEST extension.
#pragma once

#include <QString>

#include <optional>

namespace kvs {

// Brings the window named by `target` to the front: a numeric text is a process id (the
// window whose _NET_WM_PID is that number), any other text an exact window title; empty
// means the window that has the focus now. Returns false with a reason in *error when
// there is no X display or no such window.
bool ActivateX11Window(const QString& target, QString* error);

// Types `keys` with XTEST. Notation: ordinary characters stand for themselves; "+" "^" "%"
// hold Shift, Ctrl, Alt for the next key or for a group in parentheses, e.g. "^c", "+(ab)";
// names in braces are special keys: {ENTER} {TAB} {ESC} {BS} {BACKSPACE} {DEL} {DELETE}
// {INSERT} {HOME} {END} {PGUP} {PGDN} {UP} {DOWN} {LEFT} {RIGHT} {F1}..{F16} {SPACE}, and
// {+} {^} {%} {~} {(} {)} {{} {}} for the literal characters, {X n} repeats X n times;
// "~" is Enter. Characters with no key on the current keymap are typed by temporarily
// remapping a spare keycode to their keysym and restoring it afterwards. Nothing is typed
// when the notation is malformed. False with *error on a malformed notation or no X display.
bool SendKeysX11(const QString& keys, QString* error);

// Types each character as a raw key press: the low byte of the character's code in the
// CP932 code page (for ASCII the character itself) is taken as a Windows virtual-key code,
// whose key is pressed and released with no modifier added, then a 50 ms pause. Characters
// CP932 lacks and codes with no key are skipped. False with *error when there is no X display.
bool SendRawKeysX11(const QString& keys, QString* error);

// Whether the key of a virtual-key code is down on the X display (1, 2 and 4: the left,
// right and middle mouse buttons; 16, 17, 18: either Shift, Ctrl or Alt key). Empty when
// there is no X display.
std::optional<bool> X11KeyDown(int virtualKey);

} // namespace kvs
