// The interpreter driven by an embedding program: its methods, its events, the information
// service, and commands and items addressed to "呼び出し元".
#include "core/interpreter.h"
#include "resources/resource_lookup.h"

#include "support/qt_printers.h"
#include "support/recording_desktop.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

using test::RecordingDesktop;

// Records every callback as one line of `events`, in call order: "get item", "set
// item=normal|number|plain" and "cmd verb|argument". SetData always reports the item as found.
// RunCmd reports a verb as not found unless it is in knownCommands, and the
// TheCallerAnswersItemsAndCommands test shows the interpreter then runs its own command of that
// name.
class RecordingHost : public HostEvents {
public:
    QStringList events;
    QHash<QString, QString> data;              // answers of GetData
    QStringList knownCommands;                 // RunCmd verbs the host handles
    std::function<void(const QString&)> onCmd; // called for every RunCmd
    // An item that is not in `data` is answered with an empty string, because QHash::value returns
    // a default-constructed QString.
    void GetData(QString& item, QString& result) override {
        events.append(u"get "_s + item);
        result = data.value(item);
    }
    void SetData(QString& item, QString& normal, double& number, QString& plain,
                 bool& notFound) override {
        events.append(u"set "_s + item + u'=' + normal + u'|' + QString::number(number) + u'|' +
                      plain);
        notFound = false;
    }
    void RunCmd(QString& verb, QString& argument, bool& notFound) override {
        events.append(u"cmd "_s + verb + u'|' + argument);
        notFound = !knownCommands.contains(verb);
        // onCmd runs after the event is recorded and notFound is set, so a callback that stops the
        // interpreter still leaves the command in `events`.
        if (onCmd) onCmd(verb);
    }
};

// The interpreter gets only the recording desktop as a service. The host takes part only after a
// test passes it to SetDebugObj.
class Host : public ::testing::Test {
protected:
    RecordingDesktop desktop;
    RecordingHost host;
    Interpreter kvs{Services{.Desktop = &desktop}};
};

TEST_F(Host, ReportsReachTheEditorAndTheHostStopsTheRun) {
    // Attaching a host puts the interpreter in editor mode. Detaching it, as done further down in
    // this test, returns it to library mode.
    kvs.SetDebugObj(&host);
    EXPECT_EQ(kvs.RunMode, kRunModeEditor);
    host.knownCommands = {u"報告"_s};
    int reports = 0;
    // The stop comes from inside the third "報告" command. The loop to 1000000 ends there and the
    // display after it never runs, so no box is shown and the status is idle again.
    host.onCmd = [&](const QString& verb) {
        if (verb == u"報告" && ++reports == 3) kvs.DoStop();
    };
    kvs.Run(u"Iに1から1000000まで繰り返す\n  Iを報告\n繰り返し終わり\n「終わらない」を表示\n"_s, 0,
            QString(), false);
    EXPECT_EQ(reports, 3);
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(kvs.GetStatus(), kIdle);
    // Without a host nothing is reported.
    kvs.SetDebugObj(nullptr);
    EXPECT_EQ(kvs.RunMode, kRunModeLibrary);
    host.events.clear();
    kvs.Run(u"「x」を報告\n"_s, 0, QString(), false);
    EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(Host, PauseTwiceResumesAndTellsTheHost) {
    kvs.SetDebugObj(&host);
    // An empty run leaves nothing running, so RunState is set by hand to give DoPause a run to
    // pause.
    kvs.Run(QString(), 0, QString(), false);
    kvs.RunState = kRunning;
    // The first call pauses the run and sends the host the command "中断" with an empty argument.
    // The second call sets the status back to running.
    kvs.DoPause();
    EXPECT_EQ(kvs.GetStatus(), kPaused);
    EXPECT_EQ(host.events, QStringList{u"cmd 中断|"_s});
    kvs.DoPause();
    EXPECT_EQ(kvs.GetStatus(), kRunning);
}

TEST_F(Host, ErrorLineBeforeAndAfterAnError) {
    kvs.Run(u"A＝1\nB＝2\n"_s, 0, QString(), false);
    // After a run without an error, GetErrLine is one past CurrentLine. After an error it is the
    // 1-based line of the failing statement, here 3, with error number 1 for the unknown command.
    EXPECT_EQ(kvs.GetErrLine(), kvs.CurrentLine + 1);
    kvs.Run(u"A＝1\nB＝2\n知らない命令\n"_s, 0, QString(), false);
    EXPECT_EQ(kvs.GetErrLine(), 3);
    EXPECT_EQ(kvs.Error.Number, 1);
}

TEST_F(Host, InformationServiceItems) {
    // Defines the variable 名前 and the procedure 印, so the items below can evaluate names and call
    // procedures.
    kvs.Run(u"名前は、「花子」\n手順は　印\n  「印」を表示\n終わり\n"_s, 0, QString(), false);
    struct Case {
        QString item, content, expected;
    };
    // For "分割", "A（Bの）のCのD" splits into three parts joined by tabs, because the の inside the
    // brackets is no separator. "カンマ" and "配列" join their evaluated or split parts with U+0001. In
    // the second "配列" case, the text inside 「」 is split at its comma and the brackets are kept,
    // while {**} becomes a comma.
    const Case cases[] = {
        {u"変数"_s, u"名前＆「さん」"_s, u"花子さん"_s},
        {u"色変換"_s, u"255"_s, ColourToText(255)},
        {u"分割"_s, u"A（Bの）のCのD"_s, u"A（Bの）\tC\tD"_s},
        {u"カンマ"_s, u"1,「a,b」,名前"_s, u"1\u0001a,b\u0001花子"_s},
        {u"配列"_s, u"x、y、z"_s, u"x\u0001y\u0001z"_s},
        {u"配列"_s, u"a、「b,c」，d{**}e"_s, u"a\u0001「b\u0001c」\u0001d,e"_s},
        {u"命令解析"_s, u"AをBに\tを,に"_s, u"A\u0001B"_s},
        {u"処理状況"_s, QString(), u"0"_s},
        {u"チェック"_s, QString(), u"true"_s},
        {u"どれでもない"_s, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        EXPECT_EQ(kvs.GetSetInfo(c.item, c.content).toString(), c.expected);
    }
    EXPECT_TRUE(kvs.GetSetInfo(u"バージョン"_s, QString()).toString().startsWith(u"1.61."_s));
    // An unknown item gives an invalid QVariant, which the loop above sees as an empty string.
    EXPECT_FALSE(kvs.GetSetInfo(u"どれでもない"_s, QString()).isValid());
    // The "手順" item calls the named procedure, so the box comes from 印's own display.
    kvs.GetSetInfo(u"手順"_s, u"印"_s);
    EXPECT_EQ(desktop.boxes, QStringList{u"印"_s});
    kvs.GetSetInfo(u"コマンドライン"_s, u"-x 1"_s);
    EXPECT_EQ(kvs.CommandLineValue, u"-x 1"_s);
    // Methods by name.
    bool found = false;
    // CallMethod finds a method by its name and reports through `found` whether one exists.
    // GetFunc evaluates its argument, so 1＋2 gives 3.
    EXPECT_EQ(kvs.CallMethod(u"GetFunc"_s, {u"1＋2"_s}, &found).toString(), u"3"_s);
    EXPECT_TRUE(found);
    kvs.CallMethod(u"NoSuchMethod"_s, {}, &found);
    EXPECT_FALSE(found);
}

TEST_F(Host, VariablesForTheEditor) {
    kvs.Run(u"A＝「x,y」\nB＝2\n手順は　P\n  ここだけの変数は、L\n終わり\n"_s, 0, u"/tmp/t.kvs"_s,
            false);
    // Mode 1 lists each global variable as a ◆ line with its name, followed by its value, joined
    // by CRLF. Mode 3 lists only the names. Mode 2 gives nothing for this program.
    EXPECT_EQ(kvs.GetForEditor(1), u"◆A\r\nx,y\r\n◆B\r\n2\r\n"_s);
    EXPECT_EQ(kvs.GetForEditor(3), u"A\r\nB"_s);
    EXPECT_EQ(kvs.GetForEditor(2), QString());
}

TEST_F(Host, TheCallerAnswersItemsAndCommands) {
    kvs.SetDebugObj(&host);
    host.data.insert(u"名前"_s, u"エディタ"_s);
    host.knownCommands = {u"合図"_s};
    // First line: the host does not know the command 表示, so it runs normally and reads the item 名前
    // through GetData. Second line: the assignment goes to SetData with the evaluated value, its
    // number and the unevaluated text. Third line: 合図 is known to the host. Last line: it lacks
    // the の, so the host gets 表示 with the whole word as argument, and the word itself is shown.
    kvs.Run(u"呼び出し元の名前を表示\n"
            "呼び出し元の大きさは、1＋2\n"
            "呼び出し元の合図\n"
            "呼び出し元を表示\n"_s,
            0, QString(), false);
    // A line whose text starts with "呼び出し元の" is offered to the host first.
    EXPECT_EQ(host.events, (QStringList{u"cmd 表示|名前"_s, u"get 名前"_s, u"set 大きさ=3|3|1＋2"_s,
                                        u"cmd 合図|"_s, u"cmd 表示|呼び出し元"_s}));
    // The host did not know "表示": the normal command ran.
    EXPECT_EQ(desktop.boxes, (QStringList{u"エディタ"_s, u"呼び出し元"_s}));
}

TEST_F(Host, AdvancedErrorMessagesAreAnsweredByTheHost) {
    kvs.SetDebugObj(&host);
    // With this setting on, an error goes to the host as an "エラー" command whose argument starts
    // with the message. The host's answer is then read through the item "エラー". The answer 2 ends
    // the run as if the user had stopped it, so "後" is never shown.
    kvs.GetSetInfo(u"高度エラーメッセージ"_s, u"1"_s);
    host.data.insert(u"エラー"_s, u"2"_s); // Cancel
    kvs.Run(u"知らない命令\n「後」を表示\n"_s, 0, QString(), false);
    ASSERT_EQ(host.events.size(), 2);
    EXPECT_TRUE(host.events[0].startsWith(u"cmd エラー|知らない命令です。"_s));
    EXPECT_EQ(host.events[1], u"get エラー"_s);
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(kvs.GetStatus(), kEndedByUser);
}

TEST_F(Host, ProgressGoesToTheScriptsProcedure) {
    // "処理状況は、進捗" names the script procedure that receives progress, so the item "処理状況" then reads
    // 1. Each "処理状況通知" value is "done,total" and is turned into a percentage: 1,4 gives 25 and 4,4
    // gives 100.
    kvs.Run(u"手順は　進捗（P、D、T）\n  「［P］％」を表示\n終わり\n処理状況は、進捗\n"_s, 0,
            QString(), false);
    EXPECT_EQ(kvs.GetSetInfo(u"処理状況"_s, QString()).toInt(), 1);
    kvs.GetSetInfo(u"処理状況通知"_s, u"1,4"_s);
    kvs.GetSetInfo(u"処理状況通知"_s, u"1,4"_s); // the same percentage: not again
    kvs.GetSetInfo(u"処理状況通知"_s, u"4,4"_s);
    kvs.GetSetInfo(u"処理状況通知"_s, u"1,0"_s); // no total: nothing
    EXPECT_EQ(desktop.boxes, (QStringList{u"25％"_s, u"100％"_s}));
}

// "起動時設定" changes the command-line value only in a run from the editor, and a value
// that cannot be evaluated leaves it, without a message.
TEST_F(Host, CommandLineValueIsSetOnlyFromTheEditor) {
    const QString script = u"起動時設定は、「新」＆「値」\n「［起動時設定］」を表示\n"
                           u"起動時設定は、ない関数（1）\n「［起動時設定］」を表示\n"_s;
    // Without a host the interpreter runs in library mode, so both assignments are ignored and
    // both displays show an empty value.
    kvs.Run(script, 0, QString(), false);
    EXPECT_EQ(desktop.boxes, (QStringList{QString(), QString()}));
    desktop.boxes.clear();
    kvs.SetDebugObj(&host);
    // With a host attached, the first assignment stores 新値. The second fails to evaluate, keeps 新値
    // and sends no "エラー" command to the host.
    kvs.Run(script, 0, QString(), false);
    EXPECT_EQ(desktop.boxes, (QStringList{u"新値"_s, u"新値"_s}));
    EXPECT_TRUE(host.events.filter(u"エラー"_s).isEmpty());
}

} // namespace
