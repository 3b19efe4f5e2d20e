// The seams through which the desktop side and plugins plug into the core: handlers bound
// to the rows of the core's tables, the data an entry carries, and the plugin step of
// command dispatch.
#include "core/interpreter.h"

#include "support/qt_printers.h"
#include "support/recording_desktop.h"

#include <gtest/gtest.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

using test::RecordingDesktop;

// What a bound handler saw: its verb form, its phrases and the data of its entry.
QStringList g_calls;

void RecordDrawing(LineRecord& line, RunContext& ctx) {
    const QStringList& args = ctx.Owner->GetArguments(line, line.Handler->Joshi);
    const auto* label = static_cast<const QString*>(line.Handler->Data.get());
    g_calls.append(line.Handler->Name + u'|' + args.join(u'|') + u'|' + *label);
}

void BindDrawing(Kvs& kvs, void*) {
    kvs.Commands.Bind(u"円"_s, RecordDrawing, std::make_shared<QString>(u"canvas"_s));
    kvs.Commands.Bind(u"塗れ"_s, RecordDrawing, std::make_shared<QString>(u"fill"_s));
}

TEST(Seams, BoundHandlersTakeTheRowsOfTheCoreTables) {
    g_calls.clear();
    RecordingDesktop desktop;
    Interpreter kvs{Services{.Desktop = &desktop, .BindHandlers = {BindDrawing}}};
    // The row keeps its particles; every form of a row gets the handler ("塗れ,塗"), its
    // kana forms too ("円,えん").
    kvs.Run(u"（10,20）から（30,40）で円\n赤で塗\n（1,2）から（3,4）でえん\n赤で点"_s, 0, QString(),
            false);
    ASSERT_EQ(g_calls.size(), 3);
    EXPECT_EQ(g_calls[0], u"円|（30,40）|（10,20）||canvas"_s);
    EXPECT_TRUE(g_calls[1].startsWith(u"塗|"_s)) << g_calls[1].toStdString();
    EXPECT_TRUE(g_calls[1].endsWith(u"|fill"_s));
    EXPECT_EQ(g_calls[2], u"えん|（3,4）|（1,2）||canvas"_s);
    // A row nobody bound stays an unknown verb.
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_TRUE(desktop.boxes[0].contains(u"知らない命令"_s)) << desktop.boxes[0].toStdString();
    // A form no row has binds nothing.
    EXPECT_FALSE(kvs.Commands.Bind(u"ありえない命令"_s, RecordDrawing));
}

void AnswerWithData(QString& result, const QString& args, Kvs&, const EntryData& data) {
    result = *static_cast<const QString*>(data.get()) + args;
}

TEST(Seams, FunctionEntriesCarryTheirData) {
    Interpreter kvs;
    kvs.Functions.RegisterEntry(AnswerWithData, u"宣言済み,せんげんずみ", 1, u"",
                                std::make_shared<QString>(u"routine:"_s));
    EXPECT_EQ(kvs.EvaluateValue(u"宣言済み（5）"_s), u"routine:5"_s);
    EXPECT_EQ(kvs.EvaluateValue(u"せんげんずみ（6）"_s), u"routine:6"_s);
}

class RecordingPlugins : public PluginHost {
public:
    QStringList commands;
    bool HasPlugins() const override { return true; }
    bool RunCommand(const QString& object, const QString& verb, const QString& argument) override {
        commands.append(object + u'|' + verb + u'|' + argument);
        return object == u"メール"_s;
    }
};

TEST(Seams, PluginObjectsTakeTheirStatementsBeforeTheVerbTable) {
    RecordingDesktop desktop;
    RecordingPlugins plugins;
    Interpreter kvs{Services{.Desktop = &desktop, .Plugins = &plugins}};
    kvs.Run(u"メールの送信\n「こんにちは」を表示\nメールの表示"_s, 0, QString(), false);
    // The plugin handled its own statements (even one whose verb is a built-in verb); the
    // statement it did not claim went on to the verb table.
    EXPECT_EQ(plugins.commands,
              (QStringList{u"メール|送信|"_s, u"「こんにちは」|表示|「こんにちは」"_s,
                           u"メール|表示|"_s}));
    EXPECT_EQ(desktop.boxes, QStringList{u"こんにちは"_s});
}

} // namespace
