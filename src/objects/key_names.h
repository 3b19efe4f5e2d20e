// Keys as scripts name them: the old Windows virtual-key numbering of a Japanese (JIS)
// keyboard, the shift-state bits that go with it, and the key names shown to and read from
// scripts ("コントロール＋シフト＋A", "F5", "←" ...).
#pragma once

#include <QString>
#include <qnamespace.h>

namespace kvs {

// Shift-state bits that go with a virtual-key code.
inline constexpr int kShiftBit = 1;
inline constexpr int kCtrlBit = 2;
inline constexpr int kAltBit = 4;

// The virtual-key code of a Qt key (a Qt::Key value) on a JIS keyboard; 0 when there is
// none. `keypad` tells a key of the numeric keypad (Qt::KeypadModifier) from the main
// keyboard's key for the same character. Characters typed with Shift count as their key:
// '!' is the 1 key (49), '*' the ':' key (186).
int VirtualKeyOf(int qtKey, bool keypad = false);

// A Qt key for a virtual-key code, for handing a changed key back to a control; 0 when
// there is none. The keypad's digits and operators give the plain character keys.
int QtKeyOf(int virtualKey);

// The shift-state bits (kShiftBit, kCtrlBit, kAltBit) of Qt's keyboard modifiers.
int ShiftStateOf(Qt::KeyboardModifiers modifiers);

// The name of a key with its shift state, e.g. "コントロール＋シフト＋A", "Num5", "F12";
// the decimal code for a key with no name.
QString KeyNameOf(int code, int shift);

// Reads a key name: optional "CTRL+" / "コントロール＋" then "SHIFT+" / "シフト＋" prefixes
// (their bits go to `shift`), then a key name as KeyNameOf writes it, "F" and a number, or a
// character whose code is 47 to 90. False, with `code` left as it was, when the rest names
// no key; `shift` is set either way. An empty rest is code 0.
bool KeyCodeOf(const QString& name, int& code, int& shift);

} // namespace kvs
