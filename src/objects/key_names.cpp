#include "objects/key_names.h"

#include <climits>
#include <iterator>

namespace kvs {
namespace {

struct KeyPair {
    int qtKey;
    int virtualKey;
};

// Keys with their own virtual-key code, and the characters of the JIS main keyboard's
// punctuation keys with and without Shift. The first row for a code is the Qt key QtKeyOf
// gives back for it.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Kanji, 25},
    {Qt::Key_Escape, 27},
    {Qt::Key_Henkan, 28},
    {Qt::Key_Muhenkan, 29},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    // Shift and a digit key.
    {Qt::Key_Exclam, 49},
    {Qt::Key_QuoteDbl, 50},
    {Qt::Key_NumberSign, 51},
    {Qt::Key_Dollar, 52},
    {Qt::Key_Percent, 53},
    {Qt::Key_Ampersand, 54},
    {Qt::Key_Apostrophe, 55},
    {Qt::Key_ParenLeft, 56},
    {Qt::Key_ParenRight, 57},
    {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // The punctuation keys.
    {Qt::Key_Colon, 186},
    {Qt::Key_Asterisk, 186},
    {Qt::Key_Semicolon, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Equal, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_At, 192},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_yen, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_AsciiCircum, 222},
    {Qt::Key_AsciiTilde, 222},
    {Qt::Key_Underscore, 226},
    {Qt::Key_Eisu_toggle, 240},
    {Qt::Key_Hiragana_Katakana, 242},
    {Qt::Key_Zenkaku_Hankaku, 243},
    {Qt::Key_Hankaku, 243},
    {Qt::Key_Zenkaku, 244},
};

// The keypad's operators, codes 106 to 111 in order.
constexpr int kKeypadOperators[] = {Qt::Key_Asterisk, Qt::Key_Plus,   Qt::Key_Comma,
                                    Qt::Key_Minus,    Qt::Key_Period, Qt::Key_Slash};

// Names of the keys whose name is not a character; KeyCodeOf reads the same names.
struct KeyName {
    int code;
    const char16_t* name;
};

constexpr KeyName kKeyNames[] = {
    {8, u"BackSpace"}, {9, u"Tab"},     {13, u"Enter"},    {27, u"Esc"},  {32, u"Space"},
    {45, u"Insert"},   {46, u"Delete"}, {16, u"Shift"},    {17, u"Ctrl"}, {18, u"Alt"},
    {19, u"Pause"},    {33, u"PageUp"}, {34, u"PageDown"}, {35, u"End"},  {36, u"Home"},
    {37, u"←"},        {38, u"↑"},      {39, u"→"},        {40, u"↓"},
};

QString CharName(int code) {
    return QString(QChar(char16_t(code)));
}

// Removes a leading `ascii` prefix in any case, or the leading `japanese` one.
bool TakePrefix(QStringView& rest, QStringView ascii, QStringView japanese) {
    for (const QStringView prefix : {ascii, japanese}) {
        if (rest.startsWith(prefix, Qt::CaseInsensitive)) {
            rest = rest.mid(prefix.size());
            return true;
        }
    }
    return false;
}

// A key's name without its shift state.
QString BaseNameOf(int code) {
    for (const KeyName& k : kKeyNames)
        if (k.code == code) return QString::fromUtf16(k.name);
    if (code >= 47 && code <= 90) return CharName(code);
    if (code >= 96 && code <= 105) return QStringLiteral("Num") + CharName('0' + code - 96);
    if (code >= 106 && code <= 111) return QStringLiteral("Num") + CharName(code - 64);
    if (code >= 112 && code <= 123) return QStringLiteral("F") + QString::number(code - 111);
    if (code == 186 || code == 187 || (code >= 192 && code <= 223)) return CharName(code - 128);
    if (code >= 188 && code <= 191) return CharName(code - 144);
    if (code == 226) return QStringLiteral("_");
    return QString::number(code);
}

} // namespace

int VirtualKeyOf(int qtKey, bool keypad) {
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
        for (int i = 0; i < int(std::size(kKeypadOperators)); ++i)
            if (kKeypadOperators[i] == qtKey) return 106 + i;
        // The keypad's Enter and, with Num Lock off, its arrows are the ordinary keys.
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 48 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    for (const KeyPair& k : kKeys)
        if (k.qtKey == qtKey) return k.virtualKey;
    return 0;
}

int QtKeyOf(int virtualKey) {
    if (virtualKey >= 65 && virtualKey <= 90) return Qt::Key_A + (virtualKey - 65);
    if (virtualKey >= 48 && virtualKey <= 57) return Qt::Key_0 + (virtualKey - 48);
    if (virtualKey >= 96 && virtualKey <= 105) return Qt::Key_0 + (virtualKey - 96);
    if (virtualKey >= 106 && virtualKey <= 111) return kKeypadOperators[virtualKey - 106];
    if (virtualKey >= 112 && virtualKey <= 135) return Qt::Key_F1 + (virtualKey - 112);
    for (const KeyPair& k : kKeys)
        if (k.virtualKey == virtualKey) return k.qtKey;
    return 0;
}

int ShiftStateOf(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftBit;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlBit;
    if (modifiers & Qt::AltModifier) shift |= kAltBit;
    return shift;
}

QString KeyNameOf(int code, int shift) {
    QString name = BaseNameOf(code);
    // Each prefix goes in front of the name so far, so that it reads Ctrl, Alt, Shift, key.
    if ((shift & kShiftBit) && code != 16) name.prepend(u"シフト＋");
    if ((shift & kAltBit) && code != 18) name.prepend(u"オルト＋");
    if ((shift & kCtrlBit) && code != 17) name.prepend(u"コントロール＋");
    return name;
}

bool KeyCodeOf(const QString& name, int& code, int& shift) {
    shift = 0;
    QStringView rest(name);
    if (TakePrefix(rest, u"CTRL+", u"コントロール＋")) shift |= kCtrlBit;
    if (TakePrefix(rest, u"SHIFT+", u"シフト＋")) shift |= kShiftBit;
    if (rest.isEmpty()) {
        code = 0;
        return true;
    }
    for (const KeyName& k : kKeyNames) {
        if (rest == QStringView(k.name)) {
            code = k.code;
            return true;
        }
    }
    if (rest.size() > 1 && rest.front() == u'F') {
        const QStringView digits = rest.mid(1);
        bool allDigits = true;
        for (const QChar c : digits)
            allDigits = allDigits && c >= u'0' && c <= u'9';
        if (allDigits) {
            bool ok = false;
            const int n = digits.toInt(&ok);
            if (!ok || n > INT_MAX - 111) return false;
            code = 111 + n;
            return true;
        }
    }
    const char16_t first = rest.front().unicode();
    if (first >= 47 && first <= 90) {
        code = first;
        return true;
    }
    return false;
}

} // namespace kvs
