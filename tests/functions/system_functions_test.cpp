// The functions that read the command line and the clipboard, on an interpreter whose
// values the test sets.
#include "core/interpreter.h"

#include "support/qt_printers.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

// The command line is cut at blanks outside double quotes; quotes go, empty parts stay
// only when quoted, and elements with commas come back escaped as list elements.
TEST(SystemFunctions, SelectedFilesCutTheCommandLine) {
    struct Case {
        QString commandLine;
        QString list;
    };
    const Case cases[] = {
        {u""_s, u""_s},
        {u"a.txt b.txt"_s, u"a.txt,b.txt"_s},
        {u"  a.txt   b.txt  "_s, u"a.txt,b.txt"_s},
        {u"\"/tmp/my file.txt\" b"_s, u"/tmp/my file.txt,b"_s},
        {u"x\"y z\"w"_s, u"xy zw"_s},
        {u"\"\" b"_s, u",b"_s},
    };
    Interpreter kvs;
    for (const Case& c : cases) {
        kvs.CommandLineValue = c.commandLine;
        EXPECT_EQ(kvs.EvaluateValue(u"選択されたファイル"_s), c.list)
            << c.commandLine.toStdString();
        EXPECT_EQ(kvs.EvaluateValue(u"コマンドライン"_s), c.commandLine);
    }
    kvs.CommandLineValue = u"a,b c"_s;
    const QString escaped = kvs.EvaluateValue(u"選択されたファイル"_s);
    EXPECT_NE(escaped, u"a,b,c"_s);
    EXPECT_EQ(kvs.EvaluateValue(u"配列数（「%1」）"_s.arg(escaped)), u"2"_s);
}

TEST(SystemFunctions, PasteGivesTheClipboardText) {
    Clipboard clipboard;
    Interpreter kvs{Services{.Clip = &clipboard}};
    clipboard.SetText(u"貼る文"_s);
    EXPECT_EQ(kvs.EvaluateValue(u"貼り付け"_s), u"貼る文"_s);
}

// A keyboard on which the keys of a set are down.
class HeldKeys : public ObjectHost {
public:
    explicit HeldKeys(std::initializer_list<int> keys) : keys_(keys) {}
    bool KeyDown(int virtualKey) override { return keys_.contains(virtualKey); }

private:
    QSet<int> keys_;
};

// A one-character key is its upper-case character's code, anything else a key number; the
// key and every named modifier must be down.
TEST(SystemFunctions, KeyStateAsksForTheKeyAndEveryModifier) {
    struct Case {
        QString call;
        QString down;
    };
    HeldKeys held{65, 13, 17, 16};
    Interpreter kvs{Services{.Objects = &held}};
    const Case cases[] = {
        {u"キー状態（A）"_s, u"1"_s},
        {u"キー状態（a）"_s, u"1"_s},
        {u"キー状態（B）"_s, u"0"_s},
        {u"キー状態（65）"_s, u"1"_s},
        {u"キー状態（13）"_s, u"1"_s},
        {u"キー状態（ 13 ）"_s, u"1"_s},
        {u"キー状態（14）"_s, u"0"_s},
        {u"キー状態（A,コントロール）"_s, u"1"_s},
        {u"キー状態（A,コントロール＋シフト）"_s, u"1"_s},
        {u"キー状態（A,コントロール＋オルト）"_s, u"0"_s},
        {u"キー状態（B,シフト）"_s, u"0"_s},
        {u"キー状態（0）"_s, u"0"_s},
        {u"キー状態（321）"_s, u"0"_s},
        {u"キー状態（）"_s, u"0"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvs.EvaluateValue(c.call), c.down) << c.call.toStdString();
}

// The running programs are a list of window titles; titles with commas stay one element.
TEST(SystemFunctions, RunningProgramsListTheWindowTitles) {
    struct Windows : SystemService {
        QStringList WindowTitles() override { return {u"メモ帳"_s, u"a,b"_s}; }
        QString ActiveWindowTitle() override { return u"メモ帳"_s; }
    } windows;
    Interpreter kvs{Services{.System = &windows}};
    const QString list = kvs.EvaluateValue(u"起動中プログラム一覧"_s);
    EXPECT_EQ(kvs.EvaluateValue(u"配列数（「%1」）"_s.arg(list)), u"2"_s);
    EXPECT_EQ(kvs.EvaluateValue(u"アクティブウィンドウの名前"_s), u"メモ帳"_s);
}

} // namespace
