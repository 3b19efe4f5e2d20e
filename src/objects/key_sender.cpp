#include "objects/key_sender.h"

#include "objects/key_names.h"
#include "resources/messages.h"

#include <QList>

// X's headers define macros (None, Bool, KeyPress ...) that clash with Qt's names, so they
// come after every Qt header.
#include "platform/x11_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kvs {
namespace {

using namespace std::chrono_literals;

// How long other clients get to fetch a changed keymap before it changes again.
constexpr auto kKeymapSettle = 100ms;
// The pause after each raw key.
constexpr auto kRawKeyPause = 50ms;
// How long a window manager gets to move the focus to an activated window.
constexpr auto kFocusWait = 1000ms;

void SetError(QString* error, const QString& reason) {
    if (error) *error = reason;
}

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr OpenDisplay(QString* error) {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) SetError(error, msg::Text(msg::kNoXDisplay));
    return display;
}

// Ignores X errors while alive: windows may go away while they are looked at.
class QuietXErrors {
public:
    QuietXErrors() : previous_(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
    ~QuietXErrors() { XSetErrorHandler(previous_); }
    QuietXErrors(const QuietXErrors&) = delete;
    QuietXErrors& operator=(const QuietXErrors&) = delete;

private:
    XErrorHandler previous_;
};

// ---- Windows ----

using x11::LongProperty;
using x11::TopLevelWindows;
using x11::WindowTitle;

bool IsShown(Display* d, Window w) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

// The window a target names, a shown one before a hidden one; 0 when there is none.
Window FindWindow(Display* d, const QString& target) {
    const bool byPid =
        std::all_of(target.begin(), target.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool pidOk = false;
    const unsigned long pid = byPid ? target.toULong(&pidOk) : 0;
    Window hidden = 0;
    for (const Window w : TopLevelWindows(d)) {
        bool match = false;
        if (byPid) {
            const std::vector<unsigned long> owner = LongProperty(d, w, "_NET_WM_PID", XA_CARDINAL);
            match = pidOk && !owner.empty() && owner.front() == pid;
        } else {
            match = WindowTitle(d, w) == target;
        }
        if (!match) continue;
        if (IsShown(d, w)) return w;
        if (!hidden) hidden = w;
    }
    return hidden;
}

Window ParentOf(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return parent == root ? 0 : parent;
}

// Whether the focus is on `w`, inside it, or on a frame around it.
bool HasFocus(Display* d, Window w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot) return false;
    for (Window f = focus; f; f = ParentOf(d, f))
        if (f == w) return true;
    for (Window a = ParentOf(d, w); a; a = ParentOf(d, a))
        if (a == focus) return true;
    return false;
}

bool ManagerSupports(Display* d, const char* name) {
    const Atom wanted = XInternAtom(d, name, False);
    const std::vector<unsigned long> supported =
        LongProperty(d, DefaultRootWindow(d), "_NET_SUPPORTED", XA_ATOM);
    return std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

// ---- Keys ----

// One key of a notation, typed `count` times with the modifiers (kShiftBit, kCtrlBit,
// kAltBit) the notation holds.
struct Stroke {
    KeySym sym = NoSymbol;
    int modifiers = 0;
    int count = 1;
};

KeySym KeySymOfCharacter(char32_t c) {
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return KeySym(c);
    if (c == u'\n' || c == u'\r') return XK_Return;
    if (c == u'\t') return XK_Tab;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff) return NoSymbol;
    return KeySym(0x01000000 | c);
}

struct NamedKey {
    const char16_t* name;
    KeySym sym;
};

constexpr NamedKey kNamedKeys[] = {
    {u"ENTER", XK_Return},
    {u"TAB", XK_Tab},
    {u"ESC", XK_Escape},
    {u"BS", XK_BackSpace},
    {u"BACKSPACE", XK_BackSpace},
    {u"DEL", XK_Delete},
    {u"DELETE", XK_Delete},
    {u"INSERT", XK_Insert},
    {u"HOME", XK_Home},
    {u"END", XK_End},
    {u"PGUP", XK_Prior},
    {u"PGDN", XK_Next},
    {u"UP", XK_Up},
    {u"DOWN", XK_Down},
    {u"LEFT", XK_Left},
    {u"RIGHT", XK_Right},
    {u"SPACE", XK_space},
};

KeySym KeySymOfName(const QString& name) {
    for (const NamedKey& k : kNamedKeys)
        if (name.compare(QStringView(k.name), Qt::CaseInsensitive) == 0) return k.sym;
    if (name.size() >= 2 && (name.front() == u'F' || name.front() == u'f')) {
        bool ok = false;
        const int n = QStringView(name).mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 16 && name.at(1).isDigit()) return XK_F1 + KeySym(n - 1);
    }
    return NoSymbol;
}

// Reads the key notation into strokes.
class NotationReader {
public:
    explicit NotationReader(const QString& keys) : text_(keys.toUcs4()) {}

    bool Read(std::vector<Stroke>* strokes, QString* error) {
        strokes_ = strokes;
        error_ = error;
        return ReadSequence(0, false);
    }

private:
    bool Fail(const QString& reason) {
        SetError(error_, reason);
        return false;
    }

    static int ModifierOf(char32_t c) {
        switch (c) {
        case u'+':
            return kShiftBit;
        case u'^':
            return kCtrlBit;
        case u'%':
            return kAltBit;
        default:
            return 0;
        }
    }

    // Keys up to the end, or in a group up to its ")".
    bool ReadSequence(int held, bool inGroup) {
        while (pos_ < text_.size()) {
            char32_t c = text_[pos_];
            if (c == u')') {
                if (!inGroup) return Fail(msg::Text(msg::kKeyGroupNotOpened));
                ++pos_;
                return true;
            }
            int modifiers = held;
            while (ModifierOf(c)) {
                modifiers |= ModifierOf(c);
                if (++pos_ == text_.size() || text_[pos_] == u')')
                    return Fail(msg::Text(msg::kKeyModifierWithoutKey));
                c = text_[pos_];
            }
            if (c == u'(') {
                ++pos_;
                if (!ReadSequence(modifiers, true)) return false;
                continue;
            }
            if (!ReadKey(modifiers)) return false;
        }
        if (inGroup) return Fail(msg::Text(msg::kKeyGroupNotClosed));
        return true;
    }

    bool ReadKey(int modifiers) {
        const char32_t c = text_[pos_];
        Stroke stroke;
        stroke.modifiers = modifiers;
        if (c == u'{') return ReadBraces(stroke);
        if (c == u'}') return Fail(msg::Text(msg::kKeyBraceNotOpened));
        ++pos_;
        if (c == u'~') {
            stroke.sym = XK_Return;
        } else {
            // A line break written as CR LF is one Enter.
            if (c == u'\r' && pos_ < text_.size() && text_[pos_] == u'\n') ++pos_;
            stroke.sym = KeySymOfCharacter(c);
            if (stroke.sym == NoSymbol)
                return Fail(msg::Filled(msg::kCharacterNotTypable,
                                        {QString::number(uint(c), 16).rightJustified(4, u'0')}));
        }
        strokes_->push_back(stroke);
        return true;
    }

    // "{NAME}" or "{NAME count}"; the first character after "{" always belongs to the name,
    // so "{}}" and "{{}" are the braces themselves.
    bool ReadBraces(Stroke stroke) {
        const qsizetype open = pos_;
        if (open + 1 >= text_.size()) return Fail(msg::Text(msg::kKeyBraceNotClosed));
        qsizetype close = open + 2;
        while (close < text_.size() && text_[close] != u'}')
            ++close;
        if (close >= text_.size()) return Fail(msg::Text(msg::kKeyBraceNotClosed));
        pos_ = close + 1;
        QList<uint> inner = text_.mid(open + 1, close - open - 1);
        const QString all =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(inner.constData()), inner.size());
        QString name = all;
        const qsizetype space = all.lastIndexOf(u' ');
        if (space > 0 && inner.size() > 1) {
            // The first character may itself be a space: "{  3}" types three spaces.
            bool ok = false;
            const QString count = all.mid(space + 1);
            stroke.count = count.toInt(&ok);
            const bool digits =
                !count.isEmpty() && std::all_of(count.begin(), count.end(),
                                                [](QChar d) { return d >= u'0' && d <= u'9'; });
            if (!ok || !digits) return Fail(msg::Filled(msg::kKeyCountNotNumber, {all}));
            name = all.left(space);
        }
        if (QList<uint> chars = name.toUcs4(); chars.size() == 1)
            stroke.sym = KeySymOfCharacter(chars.front());
        else
            stroke.sym = KeySymOfName(name);
        if (stroke.sym == NoSymbol) return Fail(msg::Filled(msg::kNoSuchKeyName, {name}));
        strokes_->push_back(stroke);
        return true;
    }

    QList<uint> text_;
    qsizetype pos_ = 0;
    std::vector<Stroke>* strokes_ = nullptr;
    QString* error_ = nullptr;
};

// Presses keys with XTEST on one display connection. Keysyms missing from the keymap are
// put on spare keycodes, which get their empty mapping back when the typist is done.
class KeyTypist {
public:
    explicit KeyTypist(Display* d) : d_(d) {}
    ~KeyTypist() { RestoreSpares(); }
    KeyTypist(const KeyTypist&) = delete;
    KeyTypist& operator=(const KeyTypist&) = delete;

    bool Start(QString* error) {
        int event = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(d_, &event, &errorBase, &major, &minor)) {
            SetError(error, msg::Text(msg::kNoXTest));
            return false;
        }
        XDisplayKeycodes(d_, &minCode_, &maxCode_);
        KeySym* map =
            XGetKeyboardMapping(d_, KeyCode(minCode_), maxCode_ - minCode_ + 1, &perCode_);
        if (!map || perCode_ < 1) {
            if (map) XFree(map);
            SetError(error, msg::Text(msg::kKeyboardMapUnreadable));
            return false;
        }
        map_.assign(map, map + size_t(maxCode_ - minCode_ + 1) * size_t(perCode_));
        XFree(map);
        FindSpares();
        return true;
    }

    // Types one stroke; `raw` presses the key that gives the keysym with no modifier,
    // where otherwise Shift is added for a keysym on a key's shifted level.
    bool Type(const Stroke& stroke, bool raw, QString* error) {
        std::optional<std::pair<KeyCode, bool>> key = Find(stroke.sym, raw);
        if (!key) {
            const KeyCode spare = Borrow(stroke.sym);
            if (!spare) {
                SetError(error, msg::Text(msg::kNoSpareKey));
                return false;
            }
            key = std::pair(spare, false);
        }
        const int modifiers = stroke.modifiers | (key->second ? kShiftBit : 0);
        std::vector<KeyCode> held;
        constexpr std::pair<int, KeySym> kModifierKeys[] = {
            {kCtrlBit, XK_Control_L}, {kAltBit, XK_Alt_L}, {kShiftBit, XK_Shift_L}};
        for (const auto& [bit, sym] : kModifierKeys) {
            if (!(modifiers & bit)) continue;
            KeyCode code = LevelZeroKey(sym);
            if (!code && bit == kAltBit) code = LevelZeroKey(XK_Meta_L);
            if (!code) {
                SetError(error, msg::Text(msg::kNoModifierKeys));
                return false;
            }
            held.push_back(code);
        }
        for (int i = 0; i < stroke.count; ++i) {
            for (const KeyCode code : held)
                XTestFakeKeyEvent(d_, code, True, CurrentTime);
            XTestFakeKeyEvent(d_, key->first, True, CurrentTime);
            XTestFakeKeyEvent(d_, key->first, False, CurrentTime);
            for (auto it = held.rbegin(); it != held.rend(); ++it)
                XTestFakeKeyEvent(d_, *it, False, CurrentTime);
            XSync(d_, False);
        }
        return true;
    }

private:
    KeySym SymAt(int code, int level) const {
        return map_[size_t(code - minCode_) * size_t(perCode_) + size_t(level)];
    }

    KeyCode LevelZeroKey(KeySym sym) const {
        for (int code = minCode_; code <= maxCode_; ++code)
            if (SymAt(code, 0) == sym) return KeyCode(code);
        return 0;
    }

    // The key giving `sym` and whether it needs Shift; a plain key is preferred.
    std::optional<std::pair<KeyCode, bool>> Find(KeySym sym, bool raw) const {
        if (const KeyCode code = LevelZeroKey(sym)) return std::pair(code, false);
        if (raw || perCode_ < 2) return std::nullopt;
        for (int code = minCode_; code <= maxCode_; ++code) {
            KeySym shifted = SymAt(code, 1);
            if (shifted == NoSymbol) {
                // A letter key may list only its lower case.
                KeySym lower = NoSymbol;
                XConvertCase(SymAt(code, 0), &lower, &shifted);
                if (shifted == lower) continue;
            }
            if (shifted == sym) return std::pair(KeyCode(code), true);
        }
        return std::nullopt;
    }

    // Keycodes with no keysym that are no modifier, highest first.
    void FindSpares() {
        std::vector<KeyCode> modifierKeys;
        if (XModifierKeymap* modifiers = XGetModifierMapping(d_)) {
            modifierKeys.assign(modifiers->modifiermap,
                                modifiers->modifiermap + 8 * modifiers->max_keypermod);
            XFreeModifiermap(modifiers);
        }
        for (int code = maxCode_; code >= minCode_; --code) {
            bool empty = true;
            for (int level = 0; level < perCode_; ++level)
                empty = empty && SymAt(code, level) == NoSymbol;
            if (empty && std::find(modifierKeys.begin(), modifierKeys.end(), KeyCode(code)) ==
                             modifierKeys.end())
                spares_.push_back(KeyCode(code));
        }
    }

    void Map(KeyCode code, KeySym sym) {
        std::vector<KeySym> syms(size_t(perCode_), NoSymbol);
        syms[0] = sym;
        if (perCode_ > 1) syms[1] = sym;
        XChangeKeyboardMapping(d_, code, perCode_, syms.data(), 1);
        XSync(d_, False);
        std::copy(syms.begin(), syms.end(), map_.begin() + (code - minCode_) * perCode_);
    }

    // Puts `sym` on a spare keycode; 0 when there is none. A spare used before is taken
    // again only after clients had the time to read the mapping its last key was typed with.
    KeyCode Borrow(KeySym sym) {
        if (spares_.empty()) return 0;
        const KeyCode code = spares_[nextSpare_ % spares_.size()];
        if (nextSpare_ >= spares_.size()) std::this_thread::sleep_for(kKeymapSettle);
        ++nextSpare_;
        Map(code, sym);
        return code;
    }

    void RestoreSpares() {
        if (nextSpare_ == 0) return;
        std::this_thread::sleep_for(kKeymapSettle);
        for (size_t i = 0; i < std::min(nextSpare_, spares_.size()); ++i)
            Map(spares_[i], NoSymbol);
    }

    Display* d_;
    int minCode_ = 0, maxCode_ = 0, perCode_ = 0;
    std::vector<KeySym> map_;
    std::vector<KeyCode> spares_;
    size_t nextSpare_ = 0;
};

// ---- Virtual-key codes ----

KeySym KeySymOfQtKey(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return XK_a + KeySym(qtKey - Qt::Key_A);
    // Qt's character keys are their Latin-1 codes, which are their keysyms too.
    if ((qtKey >= 0x20 && qtKey <= 0x7e) || (qtKey >= 0xa0 && qtKey <= 0xff)) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) return XK_F1 + KeySym(qtKey - Qt::Key_F1);
    static constexpr std::pair<int, KeySym> kKeys[] = {
        {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Clear, XK_Clear},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Shift, XK_Shift_L},
        {Qt::Key_Control, XK_Control_L},
        {Qt::Key_Alt, XK_Alt_L},
        {Qt::Key_Pause, XK_Pause},
        {Qt::Key_CapsLock, XK_Caps_Lock},
        {Qt::Key_Kanji, XK_Kanji},
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Henkan, XK_Henkan},
        {Qt::Key_Muhenkan, XK_Muhenkan},
        {Qt::Key_PageUp, XK_Prior},
        {Qt::Key_PageDown, XK_Next},
        {Qt::Key_End, XK_End},
        {Qt::Key_Home, XK_Home},
        {Qt::Key_Left, XK_Left},
        {Qt::Key_Up, XK_Up},
        {Qt::Key_Right, XK_Right},
        {Qt::Key_Down, XK_Down},
        {Qt::Key_Print, XK_Print},
        {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Meta, XK_Super_L},
        {Qt::Key_Super_R, XK_Super_R},
        {Qt::Key_Menu, XK_Menu},
        {Qt::Key_NumLock, XK_Num_Lock},
        {Qt::Key_ScrollLock, XK_Scroll_Lock},
        {Qt::Key_Eisu_toggle, XK_Eisu_toggle},
        {Qt::Key_Hiragana_Katakana, XK_Hiragana_Katakana},
        {Qt::Key_Zenkaku_Hankaku, XK_Zenkaku_Hankaku},
        {Qt::Key_Zenkaku, XK_Zenkaku},
    };
    for (const auto& [key, sym] : kKeys)
        if (key == qtKey) return sym;
    return NoSymbol;
}

KeySym KeySymOfVirtualKey(int code) {
    if (code >= 96 && code <= 105) return XK_KP_0 + KeySym(code - 96);
    static constexpr KeySym kKeypadOperators[] = {XK_KP_Multiply, XK_KP_Add,     XK_KP_Separator,
                                                  XK_KP_Subtract, XK_KP_Decimal, XK_KP_Divide};
    if (code >= 106 && code <= 111) return kKeypadOperators[code - 106];
    return KeySymOfQtKey(QtKeyOf(code));
}

// The low byte of each character's CP932 code; none for a character CP932 lacks.
std::vector<std::optional<unsigned char>> Cp932LowBytes(const QString& text, QString* error,
                                                        bool* ok) {
    std::vector<std::optional<unsigned char>> bytes;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-31j", &status);
    if (U_FAILURE(status)) {
        SetError(error, msg::Text(msg::kNoCp932Converter));
        *ok = false;
        return bytes;
    }
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        char out[8];
        status = U_ZERO_ERROR;
        const int32_t written = ucnv_fromUChars(
            converter, out, int32_t(sizeof out),
            reinterpret_cast<const UChar*>(text.constData() + i), int32_t(length), &status);
        if (U_SUCCESS(status) && written > 0)
            bytes.emplace_back(static_cast<unsigned char>(out[written - 1]));
        else
            bytes.emplace_back(std::nullopt);
        i += length;
    }
    ucnv_close(converter);
    *ok = true;
    return bytes;
}

} // namespace

std::optional<bool> X11KeyDown(int virtualKey) {
    const DisplayPtr display = OpenDisplay(nullptr);
    if (!display) return std::nullopt;
    Display* d = display.get();
    const QuietXErrors quiet;
    if (virtualKey == 1 || virtualKey == 2 || virtualKey == 4) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        const unsigned int button = virtualKey == 1   ? Button1Mask
                                    : virtualKey == 2 ? Button3Mask
                                                      : Button2Mask;
        return (mask & button) != 0;
    }
    char keys[32] = {};
    XQueryKeymap(d, keys);
    const auto down = [&](KeySym sym) {
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        return code != 0 && (keys[code / 8] >> (code % 8) & 1) != 0;
    };
    switch (virtualKey) {
    case 16:
        return down(XK_Shift_L) || down(XK_Shift_R);
    case 17:
        return down(XK_Control_L) || down(XK_Control_R);
    case 18:
        return down(XK_Alt_L) || down(XK_Alt_R) || down(XK_Meta_L) || down(XK_Meta_R);
    default:
        return down(KeySymOfVirtualKey(virtualKey));
    }
}

bool ActivateX11Window(const QString& target, QString* error) {
    const DisplayPtr display = OpenDisplay(error);
    if (!display) return false;
    Display* d = display.get();
    const QuietXErrors quiet;
    if (target.isEmpty()) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (focus != None) return true;
        SetError(error, msg::Text(msg::kNoFocusedWindow));
        return false;
    }
    const Window w = FindWindow(d, target);
    if (!w) {
        SetError(error, msg::Filled(msg::kNoSuchWindow, {target}));
        return false;
    }
    if (ManagerSupports(d, "_NET_ACTIVE_WINDOW")) {
        // The window manager raises and focuses; 2 says the request comes from a pager-like
        // tool acting for the user, which managers honour over focus-stealing prevention.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, DefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XMapRaised(d, w);
        XSync(d, False);
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
    }
    XSync(d, False);
    // Keys typed next must reach the window, so wait for the focus to get there.
    const auto deadline = std::chrono::steady_clock::now() + kFocusWait;
    while (!HasFocus(d, w) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return true;
}

bool SendKeysX11(const QString& keys, QString* error) {
    std::vector<Stroke> strokes;
    if (!NotationReader(keys).Read(&strokes, error)) return false;
    const DisplayPtr display = OpenDisplay(error);
    if (!display) return false;
    const QuietXErrors quiet;
    KeyTypist typist(display.get());
    if (!typist.Start(error)) return false;
    for (const Stroke& stroke : strokes)
        if (!typist.Type(stroke, false, error)) return false;
    return true;
}

bool SendRawKeysX11(const QString& keys, QString* error) {
    bool ok = false;
    const std::vector<std::optional<unsigned char>> codes = Cp932LowBytes(keys, error, &ok);
    if (!ok) return false;
    const DisplayPtr display = OpenDisplay(error);
    if (!display) return false;
    const QuietXErrors quiet;
    KeyTypist typist(display.get());
    if (!typist.Start(error)) return false;
    for (const std::optional<unsigned char>& code : codes) {
        if (!code) continue;
        Stroke stroke;
        stroke.sym = KeySymOfVirtualKey(*code);
        if (stroke.sym == NoSymbol) continue;
        if (!typist.Type(stroke, true, error)) return false;
        std::this_thread::sleep_for(kRawKeyPause);
    }
    return true;
}

} // namespace kvs
