// Variable commands: "入れ", "足せ", "引け", "計算", "交換", "辞書保存", "辞書初期化".
#include "commands/command_handlers.h"
#include "runtime/analysis.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/numerics.h"

namespace kvs {

void CmdPut(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を", u"に"});
    const QStringList args = kvs.GetArguments(line, particles);
    const QString& name = args[1];
    if (name.isEmpty()) {
        kvs.ReportError(msg::kMissingCommandArguments, kIconInformation);
        return;
    }
    if (kvs.Settings.Contains(name)) {
        kvs.ReportError(msg::kAssignToCommand, kIconInformation, name);
        return;
    }
    kvs.AssignVariable(name, kvs.EvaluateValue(args[0]));
}

// "足せ" and "引け": the variable named by the first particle's phrase changes by the
// number of the "を" phrase (1 when there is none).
void ChangeByAmount(LineRecord& line, Kvs& kvs, const QStringList& particles, double sign) {
    const QStringList& args = kvs.GetArguments(line, particles);
    const QString& name = args[0];
    if (name.isEmpty()) {
        kvs.ReportError(msg::kMissingCommandArguments, kIconInformation);
        return;
    }
    const double amount =
        args[1].isEmpty() ? 1.0 : kvs.EvaluateNumber(args[1], &line.Lookups[1], &line);
    AddToNumber(kvs, name, sign * amount, line.Lookups[0]);
}

void CmdAdd(LineRecord& line, RunContext& ctx) {
    static const QStringList particles = Particles({u"に", u"を"});
    ChangeByAmount(line, *ctx.Owner, particles, 1.0);
}

void CmdSubtract(LineRecord& line, RunContext& ctx) {
    static const QStringList particles = Particles({u"から", u"を"});
    ChangeByAmount(line, *ctx.Owner, particles, -1.0);
}

void CmdCalculate(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を"});
    const QString phrase = kvs.GetArguments(line, particles)[0];
    const Variable* var = kvs.FindVariable(phrase);
    const QString expression = var ? var->Text() : phrase;
    kvs.SetLastResultNumber(kvs.EvaluateArithmetic(expression));
}

void CmdSwap(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"と", u"を"});
    const QStringList args = kvs.GetArguments(line, particles);
    if (args[0].isEmpty() || args[1].isEmpty()) {
        kvs.ReportError(msg::kMissingCommandArguments, kIconInformation);
        return;
    }
    const QString a = kvs.EvaluateValue(args[0]);
    const QString b = kvs.EvaluateValue(args[1]);
    kvs.AssignVariable(args[0], b);
    kvs.AssignVariable(args[1], a);
}

void CmdDictionarySave(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を", u"に"});
    const QStringList args = kvs.GetArguments(line, particles);
    const QString& target = args[1];
    const qsizetype no = FindOutsideBrackets(target, u"の");
    if (no <= 0 || no + 1 >= target.size()) {
        kvs.ReportError(msg::kMissingCommandArguments, kIconInformation);
        return;
    }
    const QString name = target.left(no);
    const QString key = kvs.EvaluateValue(target.mid(no + 1));
    // An empty key is refused before the value is evaluated.
    if (!kvs.CheckDictionaryKey(key)) return;
    const QString value = kvs.EvaluateValue(args[0]);
    if (Variable* var = kvs.FindVariable(name)) {
        kvs.SetDictionaryEntry(*var, key, value);
        return;
    }
    if (auto dictionary = kvs.DictionaryWithEntry(QString(), key, value))
        kvs.AssignVariable(name, *dictionary);
}

void CmdDictionaryInit(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を", u"で"});
    const QStringList args = kvs.GetArguments(line, particles);
    const QString& name = args[0];
    if (name.isEmpty()) {
        kvs.ReportError(msg::kMissingDictionaryVariable, kIconInformation);
        return;
    }
    QString definition = kvs.EvaluateValue(args[1]);
    definition.remove(u'\r').remove(u'\n');
    const Variable* var = kvs.FindVariable(name);
    QString dictionary = var ? var->Text() : QString();
    QStringList keys, sizes, types;
    qint64 total = 0;
    for (const QString& item : kvs.SplitList(definition, false)) {
        const qsizetype eq = item.indexOf(u'=');
        const QString member = TrimBlanks(eq < 0 ? item : item.left(eq));
        const QString type = TrimBlanks(eq < 0 ? QString() : item.mid(eq + 1)).toLower();
        if (member.isEmpty()) continue;
        qint64 size = 0;
        QString kind, initial;
        if (type == u"long" || type == u"string" || type == u"dword" || type == u"lparam") {
            size = 4, initial = QStringLiteral("0");
        } else if (type == u"integer" || type == u"int") {
            size = 2, initial = QStringLiteral("0");
        } else if (type == u"double") {
            size = 8, kind = QStringLiteral("Double"), initial = QStringLiteral("0");
        } else if (type == u"float" || type == u"single") {
            size = 4, kind = QStringLiteral("Single"), initial = QStringLiteral("0");
        } else {
            // A member is at most 2^30 bytes, so that the total cannot overflow.
            size =
                qBound<qint64>(0, num::ToInt64(num::ToNumber(type)).value_or(0), qint64(1) << 30);
        }
        dictionary = DictionarySet(dictionary, member, initial);
        keys.append(member);
        sizes.append(QString::number(size));
        types.append(kind);
        total += size;
    }
    dictionary = DictionarySet(dictionary, QStringLiteral("__Keys"), keys.join(u','));
    dictionary = DictionarySet(dictionary, QStringLiteral("__Size"), sizes.join(u','));
    dictionary = DictionarySet(dictionary, QStringLiteral("__Type"), types.join(u','));
    dictionary = DictionarySet(dictionary, QStringLiteral("__Total"), QString::number(total));
    kvs.AssignVariable(name, dictionary);
}

} // namespace kvs
