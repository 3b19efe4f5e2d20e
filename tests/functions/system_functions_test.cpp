// The functions that read the command line and the clipboard, on an interpreter whose
// values the test sets.
#include "core/interpreter.h"

#include "support/qt_printers.h"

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

} // namespace
