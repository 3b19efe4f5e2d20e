// The functions that tell about the interpreter, the running script and the system: the
// version and the program file's date, the run mode, the title, the clipboard's text, the
// system's version, environment variables, the command line, the last error, whether
// another copy runs, and what the screen and the desktop show.
//
// The screen's facts come from the desktop side. Without a display the screen's size, the
// mouse position, the mouse pointer number and every key state are 0, and the font list,
// the window list, the active window's title and the container's position are empty.
//
// The system's version is that of the system the language was made for, which this one
// stands in for: version 10.0, build 19045, of the kind "Windows NT".
#include "functions/function_handlers.h"
#include "services/single_copy.h"
#include "text/dates.h"
#include "text/list_values.h"
#include "text/numerics.h"

#include <QDateTime>
#include <QFileInfo>

#include <time.h>

namespace kvs {
namespace {

using namespace Qt::Literals::StringLiterals;

// "Kavunoのバージョン": the language's version and the program file's revision.
void FnVersion(QString& result, const QString&, Kvs&, const EntryData&) {
    result = u"1.61.0"_s;
}

// "Kavunoの最終更新日": when the program file was last changed.
void FnProgramDate(QString& result, const QString&, Kvs&, const EntryData&) {
    const QDateTime changed = QFileInfo(u"/proc/self/exe"_s).lastModified();
    if (!changed.isValid()) return;
    result = dates::MomentText({changed.date(), changed.time().msecsSinceStartOfDay() / 1000});
}

// "選択されたファイル": the command line cut at blanks outside double quotes, the quotes
// taken away, as a list.
void FnSelectedFiles(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    QStringList parts;
    QString part;
    bool quoted = false;
    bool started = false;
    for (const QChar c : kvs.CommandLineValue) {
        if (c == u'"') {
            quoted = !quoted;
            started = true;
        } else if (c == u' ' && !quoted) {
            if (started) parts.append(part);
            part.clear();
            started = false;
        } else {
            part += c;
            started = true;
        }
    }
    if (started) parts.append(part);
    result = JoinAsList(parts);
}

// "実行形式": what the interpreter runs as.
void FnRunMode(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    switch (kvs.RunMode) {
    case kRunModeLibrary:
        result = u"KvsA"_s;
        break;
    case kRunModeEditor:
        result = u"エディタ"_s;
        break;
    case kRunModeScript:
        result = u"Kvsファイル"_s;
        break;
    case kRunModeExecutable:
        result = u"実行ファイル"_s;
        break;
    }
}

// "起動時間": seconds since the system started, suspended time included.
void FnUptime(QString& result, const QString&, Kvs&, const EntryData&) {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return;
    const qint64 milliseconds = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    result = num::NumberToText(double(milliseconds) / 1000);
}

void FnTitle(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.ProgramTitle;
}

void FnClipboardText(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.Clip().Text();
}

void FnSystemVersion(QString& result, const QString&, Kvs&, const EntryData&) {
    result = u"10.0"_s;
}

void FnSystemBuild(QString& result, const QString&, Kvs&, const EntryData&) {
    result = u"19045"_s;
}

void FnSystemKind(QString& result, const QString&, Kvs&, const EntryData&) {
    result = u"Windows NT"_s;
}

// "環境変数": the value of the variable the whole argument names (empty when unset).
void FnEnvironment(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QString name = kvs.EvaluateValue(args);
    if (!name.isEmpty() && !name.contains(u'=')) result = qEnvironmentVariable(qPrintable(name));
}

void FnCommandLine(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.CommandLineValue;
}

// The last error: its message, number, file and line.
void FnErrorMessage(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.Error.Message;
}
void FnErrorNumber(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = QString::number(kvs.Error.Number);
}
void FnErrorFile(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.Error.Location;
}
void FnErrorLine(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = QString::number(kvs.Error.Line);
}

// "起動中": whether another copy of the program runs, or the host says the program starts up.
void FnAnotherCopy(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.StartingUp || AnotherCopyRunning() ? u"1"_s : u"0"_s;
}

// "起動中プログラム一覧": the titles of the programs' main windows.
void FnRunningPrograms(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    if (!kvs.CheckProtection(2)) return;
    result = JoinAsList(kvs.System().WindowTitles());
}

void FnActiveWindowTitle(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.System().ActiveWindowTitle();
}

// "キー状態" (key, modifiers), both as written: whether the key is down with every modifier
// named ("コントロール", "シフト", "オルト", joined by "＋"). A one-character key is the
// code of that character in upper case, any other text a key number.
void FnKeyState(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const QString key = TrimBlanks(raw.value(0));
    const QString modifiers = raw.value(1);
    const double number =
        key.size() == 1 ? double(key.at(0).toUpper().unicode()) : num::ToNumber(key);
    bool down = number >= 1 && number <= 255;
    Keyboard& keys = kvs.Keys();
    if (down) down = keys.KeyDown(int(number));
    if (down && modifiers.contains(u"コントロール")) down = keys.KeyDown(17);
    if (down && modifiers.contains(u"シフト")) down = keys.KeyDown(16);
    if (down && modifiers.contains(u"オルト")) down = keys.KeyDown(18);
    result = down ? u"1"_s : u"0"_s;
}

// "マウスカーソル": the current window's mouse pointer number.
void FnWindowPointer(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = QString::number(kvs.Screen().WindowPointer());
}

// "場所": the position of the current container.
void FnContainerPosition(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.Screen().ContainerPosition();
}

// A fact about the screen.
template <ScreenFact Fact>
void FnScreen(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.Screen().ScreenValue(Fact);
}

// clang-format off
constexpr FunctionRow kSystemRows[] = {
    {u"Kavunoのバージョン,Kvsのバージョン", 0, u"", FnVersion},
    {u"Kavunoの最終更新日,Kvsの最終更新日", 0, u"", FnProgramDate},
    {u"選択されたファイル", 0, u"", FnSelectedFiles},
    {u"実行形式", 0, u"", FnRunMode},
    {u"起動時間", 0, u"", FnUptime},
    {u"タイトル", 0, u"", FnTitle},
    {u"貼り付け", 0, u"", FnClipboardText},
    {u"ウィンドウズのバージョン", 0, u"", FnSystemVersion},
    {u"ウィンドウズのビルド番号", 0, u"", FnSystemBuild},
    {u"ウィンドウズの種類", 0, u"", FnSystemKind},
    {u"環境変数", 1, u"", FnEnvironment},
    {u"コマンドライン,起動時設定", 0, u"", FnCommandLine},
    {u"エラーメッセージ", 0, u"", FnErrorMessage},
    {u"エラー番号", 0, u"", FnErrorNumber},
    {u"エラーファイル", 0, u"", FnErrorFile},
    {u"エラー行", 0, u"", FnErrorLine},
    {u"キー状態", 1, u"", FnKeyState},
    {u"マウスカーソル", 0, u"", FnWindowPointer},
    {u"起動中", 0, u"", FnAnotherCopy},
    {u"起動中プログラム一覧", 0, u"", FnRunningPrograms},
    {u"アクティブウィンドウの名前", 0, u"", FnActiveWindowTitle},
    {u"画面の幅", 0, u"", FnScreen<ScreenFact::Width>},
    {u"画面の高さ", 0, u"", FnScreen<ScreenFact::Height>},
    {u"画面のマウスの横", 0, u"", FnScreen<ScreenFact::MouseX>},
    {u"画面のマウスの縦", 0, u"", FnScreen<ScreenFact::MouseY>},
    {u"フォント一覧", 0, u"", FnScreen<ScreenFact::Fonts>},
    {u"場所", 0, u"", FnContainerPosition},
};
// clang-format on

} // namespace

void RegisterSystemFunctions(FunctionTable& table) {
    RegisterRows(table, kSystemRows);
}

} // namespace kvs
