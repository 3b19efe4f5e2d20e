// Verbs that make, find, change and remove script objects, the task-tray icon and key
// sending. The objects themselves live behind the object host.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/brackets.h"

namespace kvs {
namespace {

QString Unquoted(const QString& text) {
    return StripEnclosing(text.trimmed(), u'「', u'」');
}

// Reports that objects cannot be made here (no display).
void ReportNoObjects(Kvs& kvs) {
    kvs.ReportNoDisplay();
}

bool StartsWithWord(const QString& text, QStringView word) {
    return text.startsWith(word);
}

// The kind text (を) and the alias (として) of the create verbs; false when no kind is given.
bool KindAndAlias(LineRecord& line, Kvs& kvs, QString& kind, QString& alias) {
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"として"}));
    kind = Unquoted(args[0]);
    if (kind.isEmpty()) {
        kvs.ReportError(msg::kMissingCommandArguments, kIconInformation);
        return false;
    }
    alias = kvs.EvaluateValue(args[1]);
    return true;
}

} // namespace

// "作れ": folders, and every object kind (windows, controls).
void CmdCreate(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    QString kind, alias;
    if (!KindAndAlias(line, kvs, kind, alias)) return;
    if (StartsWithWord(kind, u"フォルダ") && !StartsWithWord(kind, u"フォルダリスト")) {
        CreateFolder(kvs, kind.mid(4).trimmed());
        return;
    }
    if (StartsWithWord(kind, u"自己解凍書庫")) return;
    if (kind.contains(u"ショートカット") && CreateShortcut(line, kvs)) return;
    if (!kvs.Objects().HasObjects()) {
        ReportNoObjects(kvs);
        return;
    }
    kvs.Objects().CreateObject(kind, alias, true);
}

// "使う": the object becomes "その"; made hidden when it does not exist.
void CmdUse(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    QString kind, alias;
    if (!KindAndAlias(line, kvs, kind, alias)) return;
    if (!kvs.Objects().HasObjects()) {
        ReportNoObjects(kvs);
        return;
    }
    kvs.Objects().UseObject(kind, alias);
}

// "変え": object の property を value に変える.
void CmdChange(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に"}));
    if (args[0].isEmpty()) {
        kvs.ReportError(msg::kMissingCommandArguments, kIconInformation);
        return;
    }
    if (!kvs.Objects().SetProperty(args[0], args[1]))
        kvs.ReportError(msg::kNoSuchSetting, kIconInformation, args[0]);
}

// "ついて" (X について) and "ついて終わり".
void CmdAbout(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    kvs.Objects().BeginAbout(kvs.GetArguments(line, Particles({u"に"}))[0].trimmed());
}

void CmdEndAbout(LineRecord&, RunContext& ctx) {
    ctx.Owner->Objects().EndAbout();
}

// "隠れ", "隠せ": the object, or the turtle.
void CmdHide(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    kvs.Windows().HideObject(kvs.GetArguments(line, Particles({u"を"}))[0].trimmed());
}

// "閉じる": the named window, or the active one; "閉じない": refuse the close being handled.
void CmdClose(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    kvs.Windows().CloseObject(kvs.GetArguments(line, Particles({u"を"}))[0].trimmed());
    kvs.ProcessEvents();
}

void CmdKeepOpen(LineRecord&, RunContext& ctx) {
    ctx.Owner->Windows().KeepOpen();
}

// "追加": the task-tray icon (items of lists and views come with their objects).
void CmdAddItems(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に"}));
    if (args[1].trimmed() == u"タスクトレイ") {
        kvs.Tray().AddTrayIcon();
        return;
    }
    kvs.ReportError(msg::kUnknownCommand, kIconInformation, line.Verb);
}

// "消せ": the task-tray icon, an item of a list, an object, or characters of a variable.
void CmdRemove(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"だけ", u"から"}));
    const QString object = args[0].trimmed();
    if (object == u"タスクトレイ") {
        kvs.Tray().RemoveTrayIcon();
        return;
    }
    const qsizetype no = FindOutsideBrackets(object, u"の");
    if (no > 0 && kvs.Objects().RemoveItem(object.left(no), kvs.EvaluateValue(object.mid(no + 1))))
        return;
    if (no < 0 && kvs.Objects().RemoveObject(object)) return;
    Variable* variable = kvs.FindVariable(object);
    if (!variable) {
        kvs.ReportError(msg::kNoSuchVariableOrObject, kIconInformation, object);
        return;
    }
    bool notFound = false;
    const QString value = kvs.GetVariable(object, &notFound);
    const qsizetype count = qsizetype(qMax(0.0, kvs.EvaluateNumber(args[1])));
    const QString side = args[2].trimmed();
    QString result;
    if (side == u"左") {
        result = value.mid(qMin(count, value.size()));
    } else if (side == u"右") {
        result = value.left(qMax<qsizetype>(0, value.size() - count));
    } else {
        const qsizetype from = qsizetype(kvs.EvaluateNumber(side)) - 1;
        result = value;
        if (from >= 0 && from < value.size()) result.remove(from, count);
    }
    kvs.AssignVariable(object, result);
}

// "入力" and "入力２": keys typed into another program.
static void SendKeys(LineRecord& line, RunContext& ctx, bool raw) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に"}));
    const QString keys = kvs.EvaluateValue(args[0]);
    QString target;
    if (!args[1].isEmpty()) {
        target = kvs.EvaluateValue(args[1]);
        kvs.ProcessEvents();
    }
    QString error;
    if (!kvs.Keys().SendKeys(keys, target, raw, error))
        kvs.ReportError(msg::kSystemCause, kIconInformation, error);
    kvs.ProcessEvents();
}

void CmdSendKeys(LineRecord& line, RunContext& ctx) {
    SendKeys(line, ctx, false);
}

void CmdSendRawKeys(LineRecord& line, RunContext& ctx) {
    SendKeys(line, ctx, true);
}

// "報告": a report to the editor host (nothing without one).
void CmdReport(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    if (kvs.RunMode != kRunModeEditor) return;
    kvs.RaiseHostEvent(2, QStringLiteral("報告"),
                       kvs.EvaluateValue(kvs.GetArguments(line, Particles({u"を"}))[0]));
}

// The setting "処理状況": the progress procedure, by name as written (empty: none).
void SetProgress(LineRecord& line, RunContext& ctx) {
    ctx.Owner->ProgressProcedure = line.Object.trimmed();
}

// The setting "押したキー": the key that the running key procedure hands back.
void SetPressedKey(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    kvs.Events().SetPressedKey(kvs.EvaluateValue(line.Object));
}

} // namespace kvs
