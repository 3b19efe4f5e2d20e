// "実行" (run another script in this interpreter) and "参照" (load a script's procedures).
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "runtime/loader.h"
#include "text/script_files.h"

#include <QFileInfo>

namespace kvs {
namespace {

// The evaluated file name of the "を" phrase; empty (reported) when none was given.
QString ScriptFileArgument(Kvs& kvs, LineRecord& line) {
    static const QStringList kWo{QStringLiteral("を")};
    const QString phrase = kvs.GetArguments(line, kWo)[0];
    const QString name = phrase.isEmpty() ? QString() : kvs.EvaluateValue(phrase);
    if (name.isEmpty())
        kvs.ReportError(msg::kSpecify, kIconInformation, QStringLiteral("ファイル名"));
    return name;
}

std::optional<QString> ReadScript(Kvs& kvs, const QString& name) {
    const std::optional<QString> text = ReadScriptFile(name);
    if (!text) kvs.ReportError(msg::kNotFound, kIconError, name);
    return text;
}

} // namespace

void CmdRunFile(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    QString name = ScriptFileArgument(kvs, line);
    if (name.isEmpty()) return;
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".kvs");
    if (const auto text = ReadScript(kvs, name)) kvs.ExecuteFile(*text);
}

void CmdReference(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QString name = ScriptFileArgument(kvs, line);
    if (name.isEmpty()) return;
    if (const auto text = ReadScript(kvs, name)) kvs.ReferenceFile(name, *text);
}

} // namespace kvs
