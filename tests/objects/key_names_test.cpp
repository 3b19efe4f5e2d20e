/*
 * Tests the conversions between numeric key codes, key names and Qt keys, mostly through tables of
 * GoogleTest parameter rows. KeyNameOf builds a name from a code and a shift state, and KeyCodeOf
 * reads a name back into both. VirtualKeyOf turns a Qt key and a keypad flag into a code, QtKeyOf
 * goes the other way, and ShiftStateOf turns Qt modifiers into the shift bits: 1 Shift, 2 Ctrl, 4
 * Alt. Two loop tests tie the directions together: for every code from 0 to 255 that qualifies, a
 * name or a Qt key made from it must read back as the same code.
 */
#include "objects/key_names.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kvs {
namespace {

// One row of the KeyNameOf table: a code, a shift state in the bits ShiftStateBits pins down, and
// the expected name. For example, {65, 3, ...} is code 65 with Shift (1) and Ctrl (2) held.
struct NameCase {
    int code;
    int shift;
    const char16_t* name;
};

// GoogleTest finds this overload by argument-dependent lookup, because it shares the kvs namespace
// with NameCase, and uses it to label a failing row by its code and shift.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << "code " << c.code << " shift " << c.shift;
}

// An empty fixture whose only job is to tie the NameCase parameter type to the suite.
class KeyNameOfTest : public testing::TestWithParam<NameCase> {};

TEST_P(KeyNameOfTest, NamesTheKey) {
    const NameCase& c = GetParam();
    // The expected name is a null-terminated char16_t literal, and QString::fromUtf16 reads it up
    // to that terminator.
    EXPECT_EQ(KeyNameOf(c.code, c.shift), QString::fromUtf16(c.name));
}

// The rows sit on both sides of each numbered range, so an off-by-one in a range test shows up.
// For example, 90 is "Z" but 91 falls back to its decimal "91", and 0 and -1 print as numbers too.
// Shift bit 8 lies outside the three modifier bits and adds no prefix, so {13, 8} is plain
// "Enter". A modifier key drops its own prefix: {17, 7} loses "コントロール＋" but keeps the Alt and
// Shift prefixes.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyNameOfTest,
    testing::Values(
        // Named keys, and the edges of every numbered range.
        NameCase{8, 0, u"BackSpace"}, NameCase{9, 0, u"Tab"}, NameCase{13, 0, u"Enter"},
        NameCase{27, 0, u"Esc"}, NameCase{32, 0, u"Space"}, NameCase{45, 0, u"Insert"},
        NameCase{46, 0, u"Delete"}, NameCase{16, 0, u"Shift"}, NameCase{19, 0, u"Pause"},
        NameCase{33, 0, u"PageUp"}, NameCase{36, 0, u"Home"}, NameCase{37, 0, u"←"},
        NameCase{40, 0, u"↓"}, NameCase{41, 0, u"41"}, NameCase{47, 0, u"/"}, NameCase{48, 0, u"0"},
        NameCase{64, 0, u"@"}, NameCase{90, 0, u"Z"}, NameCase{91, 0, u"91"},
        NameCase{95, 0, u"95"}, NameCase{96, 0, u"Num0"}, NameCase{105, 0, u"Num9"},
        NameCase{106, 0, u"Num*"}, NameCase{107, 0, u"Num+"}, NameCase{108, 0, u"Num,"},
        NameCase{109, 0, u"Num-"}, NameCase{110, 0, u"Num."}, NameCase{111, 0, u"Num/"},
        NameCase{112, 0, u"F1"}, NameCase{123, 0, u"F12"}, NameCase{124, 0, u"124"},
        NameCase{185, 0, u"185"}, NameCase{186, 0, u":"}, NameCase{187, 0, u";"},
        NameCase{188, 0, u","}, NameCase{189, 0, u"-"}, NameCase{190, 0, u"."},
        NameCase{191, 0, u"/"}, NameCase{192, 0, u"@"}, NameCase{219, 0, u"["},
        NameCase{220, 0, u"\\"}, NameCase{221, 0, u"]"}, NameCase{222, 0, u"^"},
        NameCase{223, 0, u"_"}, NameCase{224, 0, u"224"}, NameCase{226, 0, u"_"},
        NameCase{0, 0, u"0"}, NameCase{-1, 0, u"-1"},
        // Prefixes read Ctrl, Alt, Shift; a modifier key does not name itself twice.
        NameCase{65, 1, u"シフト＋A"}, NameCase{65, 3, u"コントロール＋シフト＋A"},
        NameCase{65, 7, u"コントロール＋オルト＋シフト＋A"}, NameCase{112, 4, u"オルト＋F1"},
        NameCase{16, 1, u"Shift"}, NameCase{16, 3, u"コントロール＋Shift"},
        NameCase{17, 7, u"オルト＋シフト＋Ctrl"}, NameCase{18, 6, u"コントロール＋Alt"},
        NameCase{13, 8, u"Enter"}));

// One row of the KeyCodeOf table: the name to read, whether reading should succeed, and the code
// and shift state expected after the call.
struct CodeCase {
    const char16_t* name;
    bool read;
    int code; // the code after reading; 999 is the value it had before
    int shift;
};

// Labels a failing row by its name, converted to UTF-8 for the stream.
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << QString::fromUtf16(c.name).toStdString();
}

class KeyCodeOfTest : public testing::TestWithParam<CodeCase> {};

TEST_P(KeyCodeOfTest, ReadsTheName) {
    const CodeCase& c = GetParam();
    // Both outputs start at 999, so a row can tell an output left untouched from one that was
    // written. A failed read keeps code at 999 but still writes shift, as with "ctrl+shift+x",
    // which gives false, 999 and 3.
    int code = 999;
    int shift = 999;
    EXPECT_EQ(KeyCodeOf(QString::fromUtf16(c.name), code, shift), c.read);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(shift, c.shift);
}

// Notable rows: "" succeeds with code 0, and "Abc" reads only its first character as 65. "F" and
// "Fx" have no number after the F and read as the letter F, 70. Prefixes match in any case, but
// the key name itself does not: "enter" fails. In "SHIFT+CTRL+A", only the Shift prefix is taken,
// because Ctrl must come first; the rest is read as an ordinary name. "オルト＋A" fails although
// KeyNameOf writes that prefix, and an F number as long as "F99999999999" fails too.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyCodeOfTest,
    testing::Values(
        CodeCase{u"", true, 0, 0}, CodeCase{u"A", true, 65, 0}, CodeCase{u"Abc", true, 65, 0},
        CodeCase{u"/", true, 47, 0}, CodeCase{u"Z", true, 90, 0}, CodeCase{u"F5", true, 116, 0},
        CodeCase{u"F12", true, 123, 0}, CodeCase{u"F24", true, 135, 0}, CodeCase{u"F", true, 70, 0},
        CodeCase{u"Fx", true, 70, 0}, CodeCase{u"Enter", true, 13, 0},
        CodeCase{u"BackSpace", true, 8, 0}, CodeCase{u"Esc", true, 27, 0},
        CodeCase{u"PageDown", true, 34, 0}, CodeCase{u"→", true, 39, 0},
        CodeCase{u"Space", true, 32, 0}, CodeCase{u"Pause", true, 19, 0},
        CodeCase{u"Ctrl", true, 17, 0},
        // Prefixes in any case, Ctrl before Shift.
        CodeCase{u"CTRL+SHIFT+X", true, 88, 3}, CodeCase{u"Ctrl+A", true, 65, 2},
        CodeCase{u"shift+F1", true, 112, 1}, CodeCase{u"コントロール＋シフト＋A", true, 65, 3},
        CodeCase{u"シフト＋Tab", true, 9, 1}, CodeCase{u"ctrl+", true, 0, 2},
        // Names that are no key leave the code alone but still report the shift state.
        CodeCase{u"ctrl+shift+x", false, 999, 3}, CodeCase{u"SHIFT+CTRL+A", true, 67, 1},
        CodeCase{u"enter", false, 999, 0}, CodeCase{u",", false, 999, 0},
        CodeCase{u"[", false, 999, 0}, CodeCase{u"オルト＋A", false, 999, 0},
        CodeCase{u"F99999999999", false, 999, 0}));

// A round trip from code to name and back to code, checked for every qualifying code with each
// combination of Shift and Ctrl.
TEST(KeyNamesTest, NamesReadBackAsTheirKeys) {
    // Every key whose name is a word, a character or "F" and a number reads back from its
    // own name with its shift state, except a modifier key held with itself.
    const auto readable = [](int code) {
        // Leaves out codes whose names KeyCodeOf cannot give back. These are codes named by their
        // decimal number (41, 91 to 95, 124 and up) and the keypad "Num" names. They also include
        // punctuation codes from 186 upward, whose characters either fail to read ("," and "[") or
        // share a name with a lower code ("/" is both 47 and 191, "@" both 64 and 192).
        return code == 8 || code == 9 || code == 13 || (code >= 16 && code <= 19) || code == 27 ||
               (code >= 32 && code <= 40) || (code >= 45 && code <= 90) ||
               (code >= 112 && code <= 123);
    };
    for (int code = 0; code <= 255; ++code) {
        if (!readable(code)) continue;
        // Shift states stop at 3, because an Alt prefix does not read back (the "オルト＋A" row
        // fails).
        for (int shift = 0; shift <= 3; ++shift) {
            // KeyNameOf drops a modifier key's own prefix ({16, 1} gives just "Shift"). Such a
            // name would read back with that bit cleared, so these pairs are skipped.
            if ((code == 16 && (shift & 1)) || (code == 17 && (shift & 2))) continue;
            const QString name = KeyNameOf(code, shift);
            // Starting at -1 makes a read that writes nothing fail the comparisons below instead
            // of matching by chance.
            int read = -1;
            int readShift = -1;
            EXPECT_TRUE(KeyCodeOf(name, read, readShift)) << name.toStdString();
            EXPECT_EQ(read, code) << name.toStdString();
            EXPECT_EQ(readShift, shift) << name.toStdString();
        }
    }
}

// One row of the VirtualKeyOf table: a Qt key, whether it came from the keypad, and the expected
// code.
struct QtKeyCase {
    int qtKey;
    bool keypad;
    int code;
};

void PrintTo(const QtKeyCase& c, std::ostream* os) {
    *os << "Qt key 0x" << std::hex << c.qtKey << (c.keypad ? " (keypad)" : "");
}

class VirtualKeyOfTest : public testing::TestWithParam<QtKeyCase> {};

// The keypad flag is the only thing that tells keypad keys from main-keyboard keys with the same
// Qt key, as the digit rows show.
TEST_P(VirtualKeyOfTest, GivesTheJisKey) {
    const QtKeyCase& c = GetParam();
    EXPECT_EQ(VirtualKeyOf(c.qtKey, c.keypad), c.code);
}

// Key_0 gives 48 plain but 96 from the keypad, and Key_Asterisk gives 106 from the keypad but 186
// from the main keyboard. The keypad flag does not change every key: keypad Enter and Left still
// give 13 and 37. Shifted characters map to the key that types them, so Key_Exclam gives 49, like
// the digit 1 row. Plain and shifted characters on one key share a code, as Colon and Asterisk
// both give 186. A key with no code, including 0 itself, gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, VirtualKeyOfTest,
    testing::Values(
        QtKeyCase{Qt::Key_A, false, 65}, QtKeyCase{Qt::Key_Z, false, 90},
        QtKeyCase{Qt::Key_0, false, 48}, QtKeyCase{Qt::Key_9, false, 57},
        QtKeyCase{Qt::Key_0, true, 96}, QtKeyCase{Qt::Key_9, true, 105},
        QtKeyCase{Qt::Key_Asterisk, true, 106}, QtKeyCase{Qt::Key_Plus, true, 107},
        QtKeyCase{Qt::Key_Comma, true, 108}, QtKeyCase{Qt::Key_Minus, true, 109},
        QtKeyCase{Qt::Key_Period, true, 110}, QtKeyCase{Qt::Key_Slash, true, 111},
        QtKeyCase{Qt::Key_Enter, true, 13}, QtKeyCase{Qt::Key_Left, true, 37},
        QtKeyCase{Qt::Key_Backspace, false, 8}, QtKeyCase{Qt::Key_Backtab, false, 9},
        QtKeyCase{Qt::Key_Return, false, 13}, QtKeyCase{Qt::Key_Shift, false, 16},
        QtKeyCase{Qt::Key_Control, false, 17}, QtKeyCase{Qt::Key_Alt, false, 18},
        QtKeyCase{Qt::Key_Pause, false, 19}, QtKeyCase{Qt::Key_Escape, false, 27},
        QtKeyCase{Qt::Key_Space, false, 32}, QtKeyCase{Qt::Key_PageUp, false, 33},
        QtKeyCase{Qt::Key_Down, false, 40}, QtKeyCase{Qt::Key_Insert, false, 45},
        QtKeyCase{Qt::Key_Delete, false, 46}, QtKeyCase{Qt::Key_F1, false, 112},
        QtKeyCase{Qt::Key_F24, false, 135}, QtKeyCase{Qt::Key_Henkan, false, 28},
        QtKeyCase{Qt::Key_Muhenkan, false, 29},
        // Shift and a digit.
        QtKeyCase{Qt::Key_Exclam, false, 49}, QtKeyCase{Qt::Key_QuoteDbl, false, 50},
        QtKeyCase{Qt::Key_NumberSign, false, 51}, QtKeyCase{Qt::Key_Dollar, false, 52},
        QtKeyCase{Qt::Key_Percent, false, 53}, QtKeyCase{Qt::Key_Ampersand, false, 54},
        QtKeyCase{Qt::Key_Apostrophe, false, 55}, QtKeyCase{Qt::Key_ParenLeft, false, 56},
        QtKeyCase{Qt::Key_ParenRight, false, 57},
        // The JIS punctuation keys, plain and shifted.
        QtKeyCase{Qt::Key_Colon, false, 186}, QtKeyCase{Qt::Key_Asterisk, false, 186},
        QtKeyCase{Qt::Key_Semicolon, false, 187}, QtKeyCase{Qt::Key_Plus, false, 187},
        QtKeyCase{Qt::Key_Comma, false, 188}, QtKeyCase{Qt::Key_Minus, false, 189},
        QtKeyCase{Qt::Key_Equal, false, 189}, QtKeyCase{Qt::Key_Period, false, 190},
        QtKeyCase{Qt::Key_Slash, false, 191}, QtKeyCase{Qt::Key_At, false, 192},
        QtKeyCase{Qt::Key_QuoteLeft, false, 192}, QtKeyCase{Qt::Key_BracketLeft, false, 219},
        QtKeyCase{Qt::Key_Backslash, false, 220}, QtKeyCase{Qt::Key_Bar, false, 220},
        QtKeyCase{Qt::Key_yen, false, 220}, QtKeyCase{Qt::Key_BracketRight, false, 221},
        QtKeyCase{Qt::Key_AsciiCircum, false, 222}, QtKeyCase{Qt::Key_AsciiTilde, false, 222},
        QtKeyCase{Qt::Key_Underscore, false, 226},
        // Keys with no code.
        QtKeyCase{Qt::Key_unknown, false, 0}, QtKeyCase{0, false, 0},
        QtKeyCase{Qt::Key_VolumeUp, false, 0}));

TEST(KeyNamesTest, QtKeysGoBackToTheirCodes) {
    for (int code = 0; code <= 255; ++code) {
        const int qtKey = QtKeyOf(code);
        // QtKeyOf returns 0 for a code with no Qt key, and such codes have nothing to map back.
        if (!qtKey) continue;
        // Codes 96 to 111 are the "Num" keys of the name table. Passing the keypad flag sends them
        // back to their own codes; without it, QtKeyOf(105), which is Key_9, would map to 57
        // instead.
        const bool keypad = code >= 96 && code <= 111;
        EXPECT_EQ(VirtualKeyOf(qtKey, keypad), code) << "code " << code;
    }
    // Letters, digits, the named keys and the JIS punctuation all have a Qt key.
    for (const int code : {8,   9,   13,  16,  17,  18,  19,  27,  28,  29,  32,  33,  37,
                           40,  45,  46,  48,  57,  65,  90,  96,  105, 106, 111, 112, 135,
                           186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222, 226})
        EXPECT_NE(QtKeyOf(code), 0) << "code " << code;
    // Code 105 yields Key_9, the same Qt key as the main-row 9. This confirms that only the keypad
    // flag keeps the two apart.
    EXPECT_EQ(QtKeyOf(65), Qt::Key_A);
    EXPECT_EQ(QtKeyOf(105), Qt::Key_9);
    EXPECT_EQ(QtKeyOf(0), 0);
    // 0 and 7 belong to no named or numbered range, so they have no Qt key.
    EXPECT_EQ(QtKeyOf(7), 0);
}

TEST(KeyNamesTest, ShiftStateBits) {
    EXPECT_EQ(ShiftStateOf(Qt::NoModifier), 0);
    EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier), 1);
    EXPECT_EQ(ShiftStateOf(Qt::ControlModifier), 2);
    EXPECT_EQ(ShiftStateOf(Qt::AltModifier), 4);
    // Only Shift, Ctrl and Alt count: the Keypad and Meta modifiers add nothing, so all five
    // together still give 1+2+4 = 7.
    EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                           Qt::KeypadModifier | Qt::MetaModifier),
              7);
}

} // namespace
} // namespace kvs
