// The setting items: a line "item は、value" (or "item＝value") whose item is a key here is
// a setting. Items whose family is not built yet have no handler and report error 102.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/brackets.h"

#include <string_view>

namespace kvs {
namespace {

struct SettingRow {
    std::u16string_view names;
    CommandHandler handler;
};

// clang-format off
constexpr SettingRow kSettingRows[] = {
    {u"色,いろ", nullptr},                 // turtle pen colour
    {u"形,かたち", nullptr},               // turtle shape
    {u"背景,はいけい", nullptr},           // background colour of the current window
    {u"タイトル", nullptr},                // program title
    {u"位置,いち", nullptr},               // turtle position
    {u"場所,ばしょ", nullptr},             // current container
    {u"向き,むき", nullptr},               // turtle heading
    {u"太さ,ふとさ", nullptr},             // line width
    {u"エラー", SetErrorMode},             // error mode
    {u"処理状況", SetProgress},                // progress procedure
    {u"マウスカーソル", nullptr},          // mouse pointer of the whole program
    {u"作業フォルダ", nullptr},            // current folder
    {u"音色,ねいろ,おんしょく", nullptr},  // default instrument
    {u"テンポ", nullptr},                  // tempo
    {u"JPEGプログレッシブ", nullptr},      // progressive JPEG switch
    {u"JPEG圧縮率", nullptr},              // JPEG quality
    {u"起動時設定", nullptr},              // command-line value in editor run mode
    {u"設定ファイル", SetSettingsFile},    // settings-file path
    {u"ここだけの変数", SetLocalVariables}, // local-variable declaration
    {u"文字サイズ", nullptr},              // font size of the current container
    {u"書体", nullptr},                    // font name of the current container
    {u"押したキー", SetPressedKey},              // the pressed key seen by key procedures
};
// clang-format on

} // namespace

void RegisterSettings(SettingTable& table) {
    for (const SettingRow& row : kSettingRows)
        table.RegisterEntry(row.handler, row.names, 0, u"");
}

void SetErrorMode(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QString word = StripEnclosing(line.Object, u'「', u'」');
    if (word == u"表示") {
        kvs.Error.Mode = kErrorShow;
    } else if (word == u"無視") {
        kvs.Error.Mode = kErrorIgnore;
    } else if (word == u"続ける") {
        kvs.Error.Mode = kErrorContinue;
    } else if (word == u"報告") {
        kvs.Error.Mode = kErrorReport;
    } else {
        kvs.Error.Mode = kErrorProcedure;
        kvs.Error.ErrorProcedure = word;
    }
}

void SetLocalVariables(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    VariableTable& scope =
        kvs.ProcedureVariables ? *kvs.ProcedureVariables : kvs.CurrentFileVariables();
    if (!line.NamesCut) {
        for (const QString& raw : kvs.SplitList(line.Object, false))
            line.Names.append(TrimBlanks(raw));
        line.NamesCut = true;
    }
    // A table of the shape in which the names were all made before holds none of them.
    const quint64 shape = scope.Shape();
    const bool known = shape != 0 && shape == line.FreeShape;
    for (const QString& name : line.Names) {
        if (name.isEmpty()) continue;
        if (!known && scope.Find(name)) {
            kvs.ReportFilledError(msg::kAlreadyDeclared, kIconError, {name});
            return;
        }
        scope.Create(name);
    }
    line.FreeShape = shape;
}

} // namespace kvs
