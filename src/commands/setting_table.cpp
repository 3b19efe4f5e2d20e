// The setting items: a line "item は、value" (or "item＝value") whose item is a key here is
// a setting. Items whose family is not built yet have no handler and report error 102.
// The items that act on windows reach them through the object host.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/file_paths.h"
#include "text/numerics.h"

#include <QDir>
#include <string_view>

namespace kvs {
namespace {

// Applies a setting that acts on windows; without a display it reports that there is none.
void ApplyWindowSetting(Kvs& kvs, WindowSetting setting, const QString& value) {
    if (!kvs.Objects().HasObjects()) {
        kvs.ReportNoDisplay();
        return;
    }
    kvs.Windows().ApplySetting(setting, value);
}

void SetBackground(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    ApplyWindowSetting(kvs, WindowSetting::Background, line.Object);
    kvs.ProcessEvents();
}

// The title of the program, which also titles its message boxes.
void SetTitle(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    kvs.ProgramTitle = kvs.EvaluateValue(line.Object);
}

// The object is named as written; a name in 「」 is taken without them.
void SetContainer(LineRecord& line, RunContext& ctx) {
    ApplyWindowSetting(*ctx.Owner, WindowSetting::Container,
                       StripEnclosing(line.Object.trimmed(), u'「', u'」'));
}

void SetProgramPointer(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    ApplyWindowSetting(kvs, WindowSetting::Pointer, kvs.EvaluateValue(line.Object));
}

void SetFontSize(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const double size = num::ToNumber(kvs.EvaluateValue(line.Object));
    ApplyWindowSetting(kvs, WindowSetting::FontSize, num::NumberToText(size));
}

void SetFontName(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    ApplyWindowSetting(kvs, WindowSetting::FontName, kvs.EvaluateValue(line.Object));
}

// The current folder; a drive-letter path names no folder here.
void SetWorkingFolder(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QString path = kvs.EvaluateValue(line.Object);
    const QString native = NativePath(path);
    if (native.isEmpty() || !QDir::setCurrent(native))
        kvs.ReportError(msg::kNotFound, kIconError, path);
}

// The command-line value, which only a run from the editor may change; a value that
// cannot be evaluated leaves it as it was, without a message.
void SetCommandLineValue(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    if (kvs.RunMode != kRunModeEditor) return;
    const ErrorState saved = kvs.Error;
    kvs.Error.Mode = kErrorIgnore;
    kvs.Error.Number = 0;
    const QString value = kvs.EvaluateValue(line.Object);
    const bool failed = kvs.Error.Number != 0;
    kvs.Error = saved;
    if (!failed) kvs.CommandLineValue = value;
}

struct SettingRow {
    std::u16string_view names;
    CommandHandler handler;
};

// clang-format off
constexpr SettingRow kSettingRows[] = {
    {u"色,いろ", nullptr},                 // turtle pen colour
    {u"形,かたち", nullptr},               // turtle shape
    {u"背景,はいけい", SetBackground},     // background colour of the current window
    {u"タイトル", SetTitle},               // program title
    {u"位置,いち", nullptr},               // turtle position
    {u"場所,ばしょ", SetContainer},        // current container
    {u"向き,むき", nullptr},               // turtle heading
    {u"太さ,ふとさ", nullptr},             // line width
    {u"エラー", SetErrorMode},             // error mode
    {u"処理状況", SetProgress},                // progress procedure
    {u"マウスカーソル", SetProgramPointer}, // mouse pointer of the whole program
    {u"作業フォルダ", SetWorkingFolder},   // current folder
    {u"音色,ねいろ,おんしょく", nullptr},  // default instrument
    {u"テンポ", nullptr},                  // tempo
    {u"JPEGプログレッシブ", nullptr},      // progressive JPEG switch
    {u"JPEG圧縮率", nullptr},              // JPEG quality
    {u"起動時設定", SetCommandLineValue},  // command-line value in editor run mode
    {u"設定ファイル", SetSettingsFile},    // settings-file path
    {u"ここだけの変数", SetLocalVariables}, // local-variable declaration
    {u"文字サイズ", SetFontSize},          // font size of the current container
    {u"書体", SetFontName},                // font name of the current container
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
    // Declaring is a step the interpreter takes itself from now on.
    line.Lean = kLeanDeclare;
    ctx.Owner->DeclareVariables(line);
}

} // namespace kvs
