// The interpreter as a hosted component: the methods an editor or an embedding program calls,
// the events it receives, the information service for hosts and plugins, and commands and
// items addressed to "呼び出し元" (the caller).
#include "model/variables.h"
#include "resources/resource_lookup.h"
#include "runtime/analysis.h"
#include "runtime/kvs.h"
#include "runtime/loader.h"
#include "text/brackets.h"
#include "text/list_values.h"
#include "text/numerics.h"

#include <QDateTime>
#include <functional>

using namespace Qt::StringLiterals;

namespace kvs {
namespace {

// Joins the pieces of the list answers given for 命令解析, カンマ and 配列, so whoever receives one can
// split it back on this single character.
constexpr QChar kFieldMark = QChar(0x0001); // joins the pieces of an answer

QString JoinedWith(const QStringList& pieces, QChar mark) {
    return pieces.join(mark);
}

// The current line's record as the information service reads it.
LineRecord CurrentRecord(const Kvs& kvs) {
    // LineAt can give null (no line at the current program and line), and then an empty default
    // record stands in, so 動詞 gives an empty verb instead of failing; a copy is returned because
    // 引数 and 引数２ pass it to SplitByParticles as a modifiable record.
    const LineRecord* const line = kvs.Context.LineAt(kvs.CurrentProgram, kvs.CurrentLine);
    return line ? *line : LineRecord();
}

// The arguments of a method called by name.
QString ArgText(const QVariantList& args, int i) {
    // QVariantList::value gives a default QVariant for an index out of range, so a missing
    // argument reads as empty text here and as 0 in ArgNumber.
    return args.value(i).toString();
}
qint64 ArgNumber(const QVariantList& args, int i) {
    return args.value(i).toLongLong();
}

// Reads a setting's text after trimming: "true" and "false" in any case, anything else by its
// numeric value, so " TRUE " gives true, "0" gives false and "2" gives true.
bool Truth(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0) return false;
    return num::ToNumber(t) != 0;
}

} // namespace

// Attaching a host also selects editor run mode, and detaching returns to library mode;
// RunsOverFrame checks host_, so while a host is attached no body runs over a frame.
void Kvs::SetDebugObj(HostEvents* host) {
    host_ = host;
    RunMode = host ? kRunModeEditor : kRunModeLibrary;
}

// kind 0 reads an item from the host, 1 sets one, 2 runs a command and 3 runs a function; for 1 to
// 3 the answer is "True" when the host handled the item and empty when it reported notFound, and
// every kind gives empty text without a host or for an unknown kind.
QString Kvs::RaiseHostEvent(int kind, const QString& item, const QString& value) {
    if (!host_) return QString();
    QString name = item;
    bool notFound = false;
    switch (kind) {
    case 0: {
        QString result;
        host_->GetData(name, result);
        // A host answer of exactly "True" comes back as empty text; any other answer is passed
        // through unchanged.
        return result == u"True" ? QString() : result;
    }
    case 1: {
        // The value is evaluated first, and the host receives the evaluated text, its number and
        // the raw text; the host methods take lvalues and set notFound themselves.
        QString normal = EvaluateValue(value);
        double number = num::ToNumber(normal);
        QString plain = value;
        host_->SetData(name, normal, number, plain, notFound);
        break;
    }
    case 2: {
        QString argument = value;
        host_->RunCmd(name, argument, notFound);
        break;
    }
    case 3: {
        QString arguments = value;
        host_->RunFunc(name, arguments, notFound);
        break;
    }
    default:
        return QString();
    }
    return notFound ? QString() : QStringLiteral("True");
}

// Example: a verb "窓の閉じる" gives the object "窓" and the verb "閉じる", with the argument left as the
// object phrase; a "の" at position 0 does not count, because the test is > 0.
Kvs::ObjectCommand Kvs::CutObjectCommand(const LineRecord& line) {
    // The object part: before the first "の" of the verb, else of the text, else the
    // object phrase.
    ObjectCommand c{QString(), line.Verb, line.Object};
    if (const qsizetype no = FindOutsideBrackets(line.Verb, u"の"); no > 0) {
        c.object = line.Verb.left(no);
        c.verb = line.Verb.mid(no + 1);
    } else if (const qsizetype at = FindOutsideBrackets(line.Text, u"の"); at > 0) {
        c.object = line.Text.left(at);
        c.argument = line.Object.mid(at + 1);
    } else {
        c.object = line.Object;
    }
    c.object = TrimBlanks(c.object);
    return c;
}

bool Kvs::DispatchToPlugin(LineRecord& line) {
    const ObjectCommand c = CutObjectCommand(line);
    // An empty object part sends nothing to the plugins; otherwise the result is whether a plugin
    // ran the command.
    return !c.object.isEmpty() && services_.Plugins->RunCommand(c.object, c.verb, c.argument);
}

bool Kvs::DispatchToHost(LineRecord& line) {
    const ObjectCommand c = CutObjectCommand(line);
    // Only the object 呼び出し元 goes to the host, and the line counts as handled only when
    // RaiseHostEvent returns "True", that is, when the host found the command.
    if (c.object != u"呼び出し元") return false;
    return !RaiseHostEvent(2, c.verb, c.argument).isEmpty();
}

// With a message text, the number is stored in Error.Number, narrowed to qint16, and that text is
// reported; with no text, the error is reported by its number alone. In both cases the replacement
// is passed for both replacement arguments.
void Kvs::ErrMessage(const QString& message, int number, int icon, const QString& replacement) {
    if (!message.isEmpty()) {
        Error.Number = qint16(number);
        ReportErrorText(message, number, icon, replacement, replacement);
    } else {
        ReportError(number, icon, replacement, replacement);
    }
}

// flag 1 gives every global as "◆name", CRLF, its text, CRLF, and unescapes the whole result at
// once; flag 3 gives names only, tagging procedure variables and each program's file variables
// (with its file name), while globals stay untagged. Any other flag gives empty text.
QString Kvs::GetForEditor(int flag) {
    if (flag == 1) {
        QString out;
        for (const Variable& v : globals_->All())
            out += u'◆' + v.Name + QStringLiteral("\r\n") + v.Text() + QStringLiteral("\r\n");
        return UnescapeListItem(out);
    }
    if (flag == 3) {
        QStringList lines;
        if (ProcedureVariables)
            for (const Variable& v : ProcedureVariables->All())
                lines.append(v.Name + QStringLiteral("\t手順内のみ"));
        for (const auto& program : Context.Programs())
            if (program && program->FileVariables)
                for (const Variable& v : program->FileVariables->All())
                    lines.append(v.Name + QStringLiteral("\tファイル内のみ ") + program->FileName);
        for (const Variable& v : globals_->All())
            lines.append(v.Name);
        return lines.join(QStringLiteral("\r\n"));
    }
    return QString();
}

void Kvs::ReplaceMainProgram(const QString& text) {
    // Scopes are invalidated before the new program is installed.
    Scopes.Invalidate();
    auto record = std::make_unique<ProgramRecord>();
    record->FileName = CurrentFileName;
    record->Lines = LoadProgramText(text, *this);
    // The reference is taken before the move: ownership passes to Context, but the record itself
    // stays where it is, so BuildIfTable and RegisterProcedures work on the installed program.
    ProgramRecord& main = *record;
    if (auto replaced = Context.SetProgram(0, std::move(record))) // a line of it may be running
        retiredPrograms_.push_back(std::move(replaced));
    BuildIfTable(main);
    RegisterProcedures(main, 0);
}

void Kvs::ReportProgress(double done, double total) {
    // A total of 0 is skipped, which avoids dividing by zero.
    if (ProgressProcedure.isEmpty() || total == 0) return;
    // The percentage is truncated, and the procedure is called only when it changes; for done 1
    // and total 3 it gets "33,1,3", and a second report that also comes to 33 calls nothing.
    const int percent = int(std::trunc(done / total * 100));
    if (percent == lastProgress_) return;
    lastProgress_ = percent;
    CallProcedure(ProgressProcedure,
                  QString::number(percent) + u',' + num::NumberToText(done) + u',' +
                      num::NumberToText(total),
                  nullptr);
}

// Handlers take the Kvs explicitly, so the single static table serves every instance; setters
// answer with an empty QVariant.
QVariant Kvs::GetSetInfo(const QString& item, const QString& content) {
    using Handler = std::function<QVariant(Kvs&, const QString&)>;
    // clang-format off
    static const QHash<QString, Handler> kItems = {
        {u"変数"_s, [](Kvs& k, const QString& c) { return QVariant(k.EvaluateValue(c)); }},
        {u"手順"_s, [](Kvs& k, const QString& c) {
             k.CallProcedure(c, QString(), nullptr);
             return QVariant();
         }},
        {u"オブジェクトの設定"_s, [](Kvs& k, const QString& c) {
             QString value;
             k.Objects().GetProperty(c, value);
             return QVariant(value);
         }},
        {u"オブジェクト"_s, [](Kvs& k, const QString& c) {
             return QVariant(k.Objects().ResolveName(c));
         }},
        {u"エラー"_s, [](Kvs& k, const QString& c) {
             // QString(c) makes a copy because replace works in place; "{ch}" becomes the two
             // characters backslash and n, and the text is reported as error 699 with a warning
             // icon.
             k.ReportErrorText(QString(c).replace(u"{ch}"_s, u"\\n"_s), 699, kIconWarning);
             return QVariant();
         }},
        {u"色"_s, [](Kvs& k, const QString& c) { return QVariant(qint64(k.ParseColour(c))); }},
        {u"色変換"_s, [](Kvs&, const QString& c) {
             return QVariant(ColourToText(qint64(num::ToNumber(c))));
         }},
        {u"命令解析"_s, [](Kvs&, const QString& c) {
             // The content is the text, a tab, then comma-separated particles: "AをBに\tを,に" gives
             // the text "AをBに" and the particles を and に, while content without a tab gives no
             // particles.
             const qsizetype tab = c.indexOf(u'\t');
             const QString text = tab < 0 ? c : c.left(tab);
             const QStringList particles =
                 tab < 0 ? QStringList() : c.mid(tab + 1).split(u',', Qt::SkipEmptyParts);
             return QVariant(JoinedWith(
                 OrderArgumentsByParticles(text, particles, int(particles.size())), kFieldMark));
         }},
        {u"動詞"_s, [](Kvs& k, const QString&) { return QVariant(CurrentRecord(k).Verb); }},
        {u"引数"_s, [](Kvs& k, const QString& c) {
             LineRecord line = CurrentRecord(k);
             // The content lists particles separated by tabs, and the current line's pieces come
             // back joined by tabs.
             return QVariant(SplitByParticles(line, c.split(u'\t', Qt::SkipEmptyParts)).join(u'\t'));
         }},
        {u"引数２"_s, [](Kvs& k, const QString&) {
             LineRecord line = CurrentRecord(k);
             const QString phrase = SplitByParticles(line, {u"を"_s}).value(0);
             // Gives the part of the first argument after its first "の" outside brackets (or the
             // whole argument), then a tab and the verb; "窓の文字" with the verb 設定 gives "文字\t設定".
             const QString object = line.Arguments.value(0);
             const qsizetype no = FindOutsideBrackets(object, u"の");
             return QVariant((no >= 0 ? object.mid(no + 1) : object) + u'\t' + line.Verb);
         }},
        {u"分割"_s, [](Kvs&, const QString& c) {
             QStringList pieces;
             qsizetype from = 0;
             // Each "の" outside brackets ends a piece, and from skips that one character: "AのBのC"
             // gives "A\tB\tC", and text without "の" comes back whole.
             for (qsizetype no = FindOutsideBrackets(c, u"の"); no >= 0;
                  no = FindOutsideBrackets(c, u"の", from)) {
                 pieces.append(c.mid(from, no - from));
                 from = no + 1;
             }
             pieces.append(c.mid(from));
             return QVariant(pieces.join(u'\t'));
         }},
        {u"カンマ"_s, [](Kvs& k, const QString& c) {
             return QVariant(JoinedWith(k.SplitList(c, true), kFieldMark));
         }},
        {u"配列"_s, [](Kvs&, const QString& c) {
             // An array's items: every kind of separator alike, brackets or not.
             return QVariant(JoinedWith(ListItems(c), kFieldMark));
         }},
        {u"コマンドライン"_s, [](Kvs& k, const QString& c) {
             k.CommandLineValue = c;
             return QVariant();
         }},
        {u"プログラム"_s, [](Kvs& k, const QString& c) {
             k.ReplaceMainProgram(c);
             return QVariant();
         }},
        {u"状態"_s, [](Kvs& k, const QString& c) {
             k.StopRequested = Truth(c);
             return QVariant();
         }},
        {u"イベント処理"_s, [](Kvs& k, const QString& c) {
             k.EventHandlingFlag = num::ToNumber(c) != 0;
             return QVariant();
         }},
        {u"処理状況"_s, [](Kvs& k, const QString&) {
             return QVariant(k.ProgressProcedure.isEmpty() ? 0 : 1);
         }},
        {u"処理状況通知"_s, [](Kvs& k, const QString& c) {
             // The content is "done,total"; with fewer than two parts nothing is reported.
             const QStringList parts = c.split(u',');
             if (parts.size() >= 2)
                 k.ReportProgress(num::ToNumber(parts[0]), num::ToNumber(parts[1]));
             return QVariant();
         }},
        {u"バージョン"_s, [](Kvs&, const QString&) {
             // The fixed prefix followed by the last dot-separated section of QUILLMOR_VERSION.
             return QVariant(u"1.61."_s + QString::fromLatin1(QUILLMOR_VERSION).section(u'.', -1));
         }},
        {u"チェック"_s, [](Kvs&, const QString&) { return QVariant(true); }},
        {u"起動中"_s, [](Kvs& k, const QString& c) {
             k.StartingUp = Truth(c);
             return QVariant();
         }},
        {u"高度エラーメッセージ"_s, [](Kvs& k, const QString& c) {
             k.AdvancedErrors = Truth(c);
             return QVariant();
         }},
    };
    // clang-format on
    const auto it = kItems.find(item);
    // An unknown item gives an invalid QVariant.
    return it == kItems.end() ? QVariant() : it.value()(*this, content);
}

// Methods are plain function pointers, which the capture-free lambdas convert to, and the table is
// built once for every instance.
QVariant Kvs::CallMethod(const QString& name, const QVariantList& args, bool* found) {
    using Args = const QVariantList&;
    using Method = QVariant (*)(Kvs&, Args);
    // clang-format off
    static const QHash<QString, Method> kMethods = {
        {u"DoPause"_s, [](Kvs& k, Args) { k.DoPause(); return QVariant(); }},
        {u"DoStop"_s, [](Kvs& k, Args) { k.DoStop(); return QVariant(); }},
        {u"GetErrLine"_s, [](Kvs& k, Args) { return QVariant(k.GetErrLine()); }},
        {u"GetErrWord"_s, [](Kvs& k, Args) { return QVariant(k.GetErrWord()); }},
        {u"GetStatus"_s, [](Kvs& k, Args) { return QVariant(int(k.GetStatus())); }},
        {u"GetFunc"_s, [](Kvs& k, Args a) { return QVariant(k.GetFunc(ArgText(a, 0))); }},
        {u"GetObjName"_s, [](Kvs& k, Args a) {
             // Object handles arrive as numbers, read through toLongLong, and are reinterpreted as
             // quint64.
             return QVariant(k.GetObjName(quint64(ArgNumber(a, 0))));
         }},
        {u"GetForEditor"_s, [](Kvs& k, Args a) {
             return QVariant(k.GetForEditor(int(ArgNumber(a, 0))));
         }},
        {u"Run"_s, [](Kvs& k, Args a) {
             // Any argument that is missing takes its default: empty text, 0 or false.
             k.Run(ArgText(a, 0), qint32(ArgNumber(a, 1)), ArgText(a, 2), a.value(3).toBool());
             return QVariant();
         }},
        {u"RunComnd"_s, [](Kvs& k, Args a) { k.RunComnd(ArgText(a, 0)); return QVariant(); }},
        {u"RunFile"_s, [](Kvs& k, Args a) {
             k.RunFile(ArgText(a, 0), qint32(ArgNumber(a, 1)), a.value(2).toBool());
             return QVariant();
         }},
        {u"GetSetInfo"_s, [](Kvs& k, Args a) { return k.GetSetInfo(ArgText(a, 0), ArgText(a, 1)); }},
        {u"SetObj"_s, [](Kvs& k, Args a) { k.SetObj(quint64(ArgNumber(a, 0))); return QVariant(); }},
        {u"ErrMessage"_s, [](Kvs& k, Args a) {
             k.ErrMessage(ArgText(a, 0), int(ArgNumber(a, 1)), int(ArgNumber(a, 2)), ArgText(a, 3));
             return QVariant();
         }},
    };
    // clang-format on
    const auto it = kMethods.find(name);
    // found may be null; when it is given, it lets a caller tell an unknown name from a method
    // that returns nothing.
    if (found) *found = it != kMethods.end();
    return it == kMethods.end() ? QVariant() : it.value()(*this, args);
}

} // namespace kvs
