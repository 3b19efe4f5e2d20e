// The kinds of script objects, one row each: the word that makes a kind, the Qt object it is
// made of and its default size, the events it reports, how it connects its signals to them,
// what a new control takes from its kind's prototype, and its properties. The object layer
// and its event routing read the rows; nothing switches over kinds. A new kind is a row and
// its property file (ObjectLayer::AddKind takes a kind made elsewhere).
#pragma once

#include "objects/property_table.h"

#include <QSize>
#include <span>
#include <string_view>

class QObject;

namespace kvs {

class KvsWindow;
class ObjectLayer;
struct ScriptObject;

// The events a kind reports (ObjectKind::events).
enum KindEvent : quint16 {
    kClick = 1,       // "をクリック" on a left click of the widget (kinds without a signal)
    kDouble = 2,      // "をダブルクリック"
    kFocus = 4,       // "に入る", "を離れる"
    kKeyDown = 8,     // "でキーボードを押す"
    kKeyPress = 16,   // "に…を入力", "に入力"
    kKeyUp = 32,      // "でキーボードを離す"
    kMouse = 64,      // mouse down, move, up
    kDrop = 128,      // "にドラッグ＆ドロップ"
    kClickOnUp = 256, // "をクリック" on a mouse up that is not the right button (options)
    // A click and a double click run the procedures of the window, "クリック" and
    // "をダブルクリック", instead (the turtle).
    kWindowClicks = 512,
    // A change of size lays out the anchored objects within and reports "の大きさが変わる".
    kResize = 1024,
};
inline constexpr quint16 kKeys = kKeyDown | kKeyPress | kKeyUp;

// What else a kind is (ObjectKind::traits).
enum KindTrait : quint8 {
    kContainer = 1,     // the setting "場所" may choose it: new controls and drawing go into it
    kAutoSize = 2,      // "自動サイズ" is on from the start
    kWindowColours = 4, // made with the background of its window
};

struct ObjectKind {
    // The word that makes it ("ボタン") and names its events' procedures ("ボタンをクリック");
    // empty for the objects no create verb makes (windows, drive information).
    std::u16string_view word{};
    // The word of its objects' names when that is not `word` ("シェイプ1" of "形").
    std::u16string_view nameWord{};
    // Makes its Qt object (a widget is then sized and hidden); null: a kind whose objects
    // come later, reported as an unknown kind.
    QObject* (*make)(KvsWindow* window) = nullptr;
    QSize size{};       // of a new widget, in pixels
    quint16 events = 0; // KindEvent
    quint8 traits = 0;  // KindTrait
    // Connects the signals of a new object (not a prototype) to its events.
    void (*connect)(ObjectLayer& layer, quint64 id, QObject* object) = nullptr;
    // What a new control takes from its prototype beyond the settings all share (its
    // content, its items ...); null: nothing more.
    void (*copy)(ObjectLayer& layer, const ScriptObject& from, ScriptObject& to) = nullptr;

    // Its properties: its own rows, and whether and when the common ones are asked.
    std::span<const props::PropRow> (*properties)() = nullptr;
    props::CommonUse common = props::CommonUse::None;
    bool lenient = false; // a name nobody knows reads as "" and is written to nothing
    bool widget = true;   // false: the object is no widget (timers, drive information)
    QString (*memberName)(const QString& name) = nullptr; // null: the names as written

    // The word of its objects' names.
    std::u16string_view NameWord() const { return nameWord.empty() ? word : nameWord; }
};

// The kinds every layer knows, in no order that matters: a text names the kind of the
// longest word it begins with.
std::span<const ObjectKind> StandardKinds();
// The objects no create verb makes.
extern const ObjectKind kWindowKind;
extern const ObjectKind kDriveKind;
// The turtle, which the layer makes and names itself too ("カメ0", hiding it).
const ObjectKind& TurtleKind();

// The kind word of a kind ("ボタン" ...).
QString KindWord(const ObjectKind& kind);

} // namespace kvs
