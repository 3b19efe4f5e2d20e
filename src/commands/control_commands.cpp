// Control-flow verbs: "繰り返" loops, "分岐", "飛べ", "抜ける", "終了", and "待機".
#include "commands/command_handlers.h"
#include "runtime/analysis.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/list_values.h"
#include "text/numerics.h"

namespace kvs {
namespace {

// Each line caches its role in LoopRole, where a negative value means not classified yet. Callers
// compare only kLoopStart and kLoopEnd, so kLoopLeave counts as no role when nesting is tracked.
enum LoopRole : qint8 { kNoLoop = 0, kLoopStart = 1, kLoopEnd = 2, kLoopLeave = 3 };

// What a line is to a loop body: an inner loop start, a loop end, or neither. One-line
// loops (their body in 「」) open no block.
qint8 RoleOf(LineRecord& line) {
    // The role is worked out once per line and stored, so later passes and scans do not search the
    // verb again.
    if (line.LoopRole < 0) {
        const QString& verb = line.Verb;
        qint8 role = kNoLoop;
        if (line.Kind == kCommandLine && verb.contains(u"繰り返")) {
            // The test order matters because every verb here contains "繰り返". The end form is
            // tested first, then the leaving form. A line holding 「 opens no block unless its verb
            // has "それぞれ".
            if (verb.contains(u"終わり"))
                role = kLoopEnd;
            else if (verb.contains(u"抜け"))
                role = kLoopLeave;
            else if (line.Text.contains(u'「') && !verb.contains(u"それぞれ"))
                role = kNoLoop;
            else
                role = kLoopStart;
        }
        line.LoopRole = role;
    }
    return line.LoopRole;
}

// Finds the end line of the block that starts at first, without running anything.
qint32 FindLoopEnd(Kvs& kvs, qint32 first, qint32 program) {
    ProgramRecord* const record = kvs.Context.ProgramAt(program);
    if (!record) return first;
    auto& lines = record->Lines;
    // inner counts the loop starts opened since first, so only the end at depth zero closes this
    // block.
    int inner = 0;
    for (qint32 b = first; size_t(b) < lines.size(); ++b) {
        LineRecord& line = lines[size_t(b)];
        // Reaching the procedure's end closes the block at the line before it. Running off the
        // program closes it at the last line.
        if (line.Kind == kProcedureEnd) return b - 1;
        const qint8 role = RoleOf(line);
        if (role == kLoopEnd) {
            if (inner == 0) return b;
            --inner;
        } else if (role == kLoopStart) {
            ++inner;
        }
    }
    return qint32(lines.size()) - 1;
}

// Runs one pass of a block body; returns its end line.
qint32 RunLoopPass(Kvs& kvs, qint32 first, qint32 program) {
    // The block's end is found while the body runs. After a leave or exit, the remaining lines are
    // passed over but still counted for nesting, so the matching end is the one returned.
    int inner = 0;
    bool skipping = false;
    for (qint32 b = first;; ++b) {
        // The record is fetched again for each line because running a line may change the program
        // list.
        ProgramRecord* const record = kvs.Context.ProgramAt(program);
        if (!record) return b;
        LineRecord* const at = record->LineAt(b);
        if (!at) return qint32(record->Lines.size()) - 1;
        LineRecord& line = *at;
        if (line.Kind == kProcedureEnd) return b - 1;
        const qint8 role = RoleOf(line);
        if (role == kLoopEnd) {
            if (inner == 0) return b;
            --inner;
            // An inner loop's end line is only counted, never run.
            continue;
        }
        // On a stop, the rest of the body is scanned without running anything, only to find its
        // end.
        if (kvs.StopRequested) return FindLoopEnd(kvs, b, program);
        if (kvs.ExitRequested || kvs.LeaveLoop) skipping = true;
        if (skipping) {
            if (role == kLoopStart) ++inner;
            continue;
        }
        kvs.CurrentProgram = program;
        // ExecuteLineAt returns the last line it handled (an inner loop returns its end line), and
        // ++b continues after it.
        b = kvs.ExecuteLineAt(line, b);
    }
}

// The end line of a block body that holds no inner loop (each line up to the loop's end
// plays no loop role but leaving), else -1.
qint32 SimpleBodyEnd(Kvs& kvs, qint32 first, qint32 program) {
    // Returns -1 when a missing line, the procedure's end or an inner loop start comes before the
    // loop's end.
    for (qint32 b = first;; ++b) {
        LineRecord* const line = kvs.Context.LineAt(program, b);
        if (!line || line->Kind == kProcedureEnd) return -1;
        const qint8 role = RoleOf(*line);
        if (role == kLoopEnd) return b;
        if (role == kLoopStart) return -1;
    }
}

// Runs one pass of such a body (see SimpleBodyEnd), as RunLoopPass would: the lines one
// after another, without their roles tested again. A jump, or a program swapped while a
// line ran, hands the rest of the pass to RunLoopPass.
qint32 RunSimplePass(Kvs& kvs, qint32 first, qint32 end, qint32 program) {
    ProgramRecord* const record = kvs.Context.ProgramAt(program);
    if (!record) return RunLoopPass(kvs, first, program);
    for (qint32 b = first; b < end; ++b) {
        // Returning end lets CmdLoop break on the same flags.
        if (kvs.StopRequested || kvs.ExitRequested || kvs.LeaveLoop) return end;
        // A record that differs from the one fetched at the start means the program was swapped,
        // so the general pass resumes at this line.
        if (kvs.Context.ProgramAt(program) != record) return RunLoopPass(kvs, b, program);
        kvs.CurrentProgram = program;
        const qint32 next = kvs.ExecuteLineAt(record->Lines[size_t(b)], b);
        // A returned line other than b means a jump or a handled span, so the pass goes on from
        // the line after it.
        if (next != b) return RunLoopPass(kvs, next + 1, program);
    }
    return end;
}

// Cuts a one-line body at "。" outside brackets.
QStringList CutStatements(const QString& body) {
    QStringList out;
    qsizetype start = 0;
    // A trailing "。" leaves an empty last piece. For example, "A。B。" gives "A", "B" and "".
    for (qsizetype dot = FindOutsideBrackets(body, u"。", 0); dot >= 0;
         dot = FindOutsideBrackets(body, u"。", dot + 1)) {
        out.append(body.mid(start, dot - start));
        start = dot + 1;
    }
    out.append(body.mid(start));
    return out;
}

} // namespace

void CmdLoop(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    // The flags are cleared so that a leave set before this line does not end the new loop at
    // once.
    kvs.ExitRequested = false;
    kvs.LeaveLoop = false;
    const qint32 loopLine = kvs.CurrentLine;
    const qint32 program = kvs.CurrentProgram;
    bool endless = line.Text.startsWith(u"永遠に");

    static const QStringList particles = Particles({u"回", u"に", u"まで", u"から", u"を"});
    // The phrases, in order: count (回), counter (に), limit (まで), start (から), body or list (を).
    const QStringList args = kvs.GetArguments(line, particles);
    QString counter = args[1];
    const QString& limitText = args[2];
    const QString& startText = args[3];
    const QString& body = args[4];

    bool hasCount = !args[0].isEmpty();
    double count = hasCount ? kvs.EvaluateNumber(args[0]) : 0;
    const bool each = line.Verb.contains(u"それぞれ");
    QStringList items;
    // For "それぞれ", the を phrase names a list variable. An unknown variable gives no items and so no
    // passes.
    if (each) {
        bool notFound = true;
        const QString list = kvs.GetVariable(body, &notFound);
        if (!notFound) items = RawListItems(list);
        hasCount = true;
        count = double(items.size());
    } else {
        // A counter written as "永遠、i" makes the loop endless with counter "i".
        if (counter.startsWith(u"永遠")) {
            endless = true;
            counter = counter.mid(2);
            if (counter.startsWith(u'、')) counter.remove(0, 1);
        }
        // With neither count nor limit, the loop is endless, except that a "終わり" verb is reported
        // as a syntax error instead.
        if (!hasCount && limitText.isEmpty()) {
            if (line.Verb.contains(u"終わり")) {
                kvs.ReportError(msg::kIfOrLoopSyntax, kIconInformation);
                return;
            }
            endless = true;
        }
    }
    if (endless) hasCount = false;
    const bool hasLimit = !limitText.isEmpty();
    const double limit = hasLimit ? kvs.EvaluateNumber(limitText) : 0;
    VariableLookupCache counterLookup;
    if (!counter.isEmpty()) {
        // Without a から phrase, the counter starts from its current value (0 when unknown).
        const double start = startText.isEmpty() ? VariableNumber(kvs, counter, counterLookup)
                                                 : kvs.EvaluateNumber(startText);
        StoreNumber(kvs, counter, start, counterLookup);
    }

    // A one-line body: the statements in 「」, parsed once.
    const bool oneLine = !each && !body.isEmpty();
    std::vector<LineRecord> statements;
    if (oneLine) {
        const qsizetype open = body.indexOf(u'「');
        const qsizetype close = body.lastIndexOf(u'」');
        if (open < 0 || close <= open) {
            kvs.ReportError(msg::kMissingQuotes, kIconInformation);
            return;
        }
        const QStringList parts = CutStatements(body.mid(open + 1, close - open - 1));
        // When any piece but the last contains "なら", the command returns without running a pass.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            if (parts[i].contains(u"なら")) return;
        for (const QString& part : parts)
            statements.push_back(ParseLine(TrimBlanks(part), kvs.Settings));
    }

    qint32 endLine = -1;
    const qint32 simpleEnd = oneLine ? -1 : SimpleBodyEnd(kvs, loopLine + 1, program);
    for (qint64 pass = 0;; ++pass) {
        // Passes run while pass+1 <= count. A count of 3 runs passes 0 to 2, and a count of 2.5
        // runs 2 passes.
        if (hasCount && !(double(pass) + 1 <= count)) break;
        if (!kvs.CountStep()) break; // a step budget also bounds empty loops
        if (endless) kvs.ProcessEvents();
        // items is indexed by pass, which stays below count, equal to items.size().
        if (each) kvs.SetLastResult(DecodeItem(items[qsizetype(pass)]));
        if (oneLine) {
            if (kvs.StopRequested || kvs.ExitRequested || kvs.LeaveLoop) break;
            for (LineRecord& statement : statements) {
                // The statements are parsed once before the passes and are reused for each pass.
                kvs.ExecuteLine(statement);
                if (kvs.StopRequested || kvs.ExitRequested || kvs.LeaveLoop) break;
            }
        } else {
            endLine = simpleEnd >= 0 ? RunSimplePass(kvs, loopLine + 1, simpleEnd, program)
                                     : RunLoopPass(kvs, loopLine + 1, program);
            if (kvs.StopRequested || kvs.ExitRequested || kvs.LeaveLoop) break;
        }
        if (!counter.isEmpty()) {
            // The limit is compared with the counter's value before the increment. From 1 to 3,
            // the pass with i=3 sees before=3, breaks and leaves i at 4. The match must be exact,
            // so a limit of 2.5 with start 1 never ends the loop.
            const double before = AddToNumber(kvs, counter, 1, counterLookup);
            if (hasLimit && before == limit) break;
        }
    }
    // A block loop hands the interpreter its end line to continue from. With no pass run, that
    // line is found by scanning.
    if (!oneLine && !kvs.StopRequested) {
        if (endLine < 0) endLine = FindLoopEnd(kvs, loopLine + 1, program);
        kvs.CurrentLine = endLine;
        kvs.CurrentProgram = program;
        kvs.JumpRequested = true;
    }
    // LeaveLoop is cleared so that leaving this loop does not also leave an enclosing one.
    kvs.LeaveLoop = false;
}

void CmdBranch(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"に"});
    const QString phrase = kvs.GetArguments(line, particles)[0];
    if (phrase.isEmpty()) {
        kvs.ReportError(msg::kSpecify, kIconInformation, QStringLiteral("変数"));
        return;
    }
    // The tested value is evaluated once, before any case is compared.
    const QString value = kvs.EvaluateValue(phrase);
    const qint32 program = kvs.CurrentProgram;
    const qint32 branchLine = kvs.CurrentLine;
    const auto lineAt = [&](qint32 b) { return kvs.Context.LineAt(program, b); };
    const auto isCase = [](const QString& text) {
        return text == u"他の場合" || FindOutsideBrackets(text, u"の場合") >= 0;
    };

    // Find the matching case.
    int nesting = 0;
    qint32 match = -1;
    QString statement;
    qint32 b = branchLine + 1;
    for (;; ++b) {
        LineRecord* l = lineAt(b);
        if (!l) {
            kvs.ReportError(msg::kMissingBranchEnd, kIconInformation);
            return;
        }
        const QString& text = l->Text;
        // Inner branches are counted so that their cases and ends are passed over.
        if (text.contains(u"について分岐")) {
            ++nesting;
            continue;
        }
        if (text.contains(u"分岐終わり")) {
            if (nesting == 0) break;
            --nesting;
            continue;
        }
        if (nesting > 0) continue;
        // A bare "終わり" at this level means the branch was never closed.
        if (text == u"終わり") {
            kvs.ReportError(msg::kMissingBranchEnd, kIconInformation);
            return;
        }
        if (text.startsWith(u"他の場合")) {
            match = b;
            // The text after "他の場合" and one separator character is run as a statement. For
            // example, "他の場合、X" runs "X".
            if (text.size() > 5) statement = text.mid(5);
            break;
        }
        const qsizetype at = FindOutsideBrackets(text, u"の場合");
        if (at < 0) continue;
        // Alternatives are split after full-width blanks become ASCII. "1、2の場合" matches when
        // either 1 or 2 compares true.
        QString caseText = text.left(at);
        const QString rest = text.mid(at + 3);
        caseText.replace(u'　', u' ');
        bool matched = false;
        const QStringList alternatives = SplitListRaw(caseText);
        if (alternatives.size() > 1) {
            for (const QString& item : alternatives)
                if (kvs.ComparePredicate(value, TrimBlanks(item))) matched = true;
        } else {
            matched = kvs.ComparePredicate(value, TrimBlanks(caseText));
        }
        if (matched) {
            match = b;
            // mid(1) drops the separator that follows "の場合".
            if (!rest.isEmpty()) statement = rest.mid(1);
            break;
        }
    }

    if (match >= 0) {
        if (!statement.isEmpty()) kvs.RunComnd(statement);
        // Run the case's lines up to the next case, then skip to the end of the branch.
        for (b = match + 1; !kvs.StopRequested && !kvs.ExitRequested; ++b) {
            LineRecord* l = lineAt(b);
            if (!l) {
                kvs.ReportError(msg::kMissingBranchEnd, kIconInformation);
                return;
            }
            if (l->Text == u"終わり") {
                kvs.ReportError(msg::kMissingBranchEnd, kIconInformation);
                return;
            }
            if (l->Text.contains(u"分岐終わり") || isCase(l->Text)) break;
            b = kvs.ExecuteLineAt(*l, b);
        }
        // This scan leaves b on the matching "分岐終わり". With no match, the first scan already
        // stopped there.
        nesting = 0;
        for (;; ++b) {
            LineRecord* l = lineAt(b);
            if (!l) {
                kvs.ReportError(msg::kMissingBranchEnd, kIconInformation);
                return;
            }
            if (l->Text.contains(u"について分岐"))
                ++nesting;
            else if (l->Text.contains(u"分岐終わり")) {
                if (nesting == 0) break;
                --nesting;
            }
        }
    }
    if (kvs.StopRequested) return;
    kvs.CurrentLine = b;
    kvs.CurrentProgram = program;
    kvs.JumpRequested = true;
}

void CmdJump(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"へ"});
    QString label = kvs.GetArguments(line, particles)[0];
    // The label gets a full-width colon. "終点へ飛べ" searches for a line that is exactly "終点：".
    if (!label.endsWith(u'：')) label += u'：';
    const qint32 program = kvs.CurrentProgram;
    const ProgramRecord* const record = kvs.Context.ProgramAt(program);
    if (!record) return;
    const auto& lines = record->Lines;
    // The search goes from the top of the current program, and the first match wins.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].Text == label) {
            kvs.CurrentLine = qint32(i);
            kvs.JumpRequested = true;
            return;
        }
    }
    kvs.ReportError(msg::kNoSuchLabel, kIconInformation, label);
}

void CmdLeave(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    // から and を name what is left: "もし", "繰り返し" or, by default, the procedure. The で phrase is the
    // value.
    static const QStringList particles = Particles({u"から", u"を", u"で"});
    static constexpr QStringView kIf = u"もし";
    static constexpr QStringView kLoop = u"繰り返し";
    const QStringList& args = kvs.GetArguments(line, particles);
    // What is left is read before the value runs any code.
    const QString& what = args[0].isEmpty() ? args[1] : args[0];
    bool Kvs::*const leave = what == kIf     ? &Kvs::LeaveIf
                             : what == kLoop ? &Kvs::LeaveLoop
                                             : &Kvs::ExitRequested;
    if (leave == &Kvs::ExitRequested) {
        // Leaving the procedure is a step the interpreter takes itself from now on.
        line.Lean = kLeanReturn;
        line.LeanValue = args[2];
        kvs.Return(line);
        return;
    }
    // The value becomes the last result, looked up through the line's first lookup cache.
    if (!args[2].isEmpty()) kvs.SetLastResultFrom(args[2], &line.Lookups[0], &line);
    kvs.*leave = true;
}

void CmdEnd(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を"});
    const QString what = kvs.GetArguments(line, particles)[0];
    // With no を phrase, the whole script is asked to stop.
    if (what.isEmpty()) {
        kvs.StopRequested = true;
        return;
    }
    if (!kvs.CheckProtection(2)) return;
    // Any other name is evaluated as a window title to close. A title with no window is reported.
    if (what == u"ウィンドウズ") {
        kvs.System().PowerOff();
        return;
    }
    const QString title = kvs.EvaluateValue(what);
    if (!kvs.System().CloseWindowTitled(title))
        kvs.ReportFilledError(msg::kNoSuchProgram, kIconError, {title});
}

void CmdWaitForEvents(LineRecord&, RunContext& ctx) {
    ctx.Owner->WaitForEvents();
}

} // namespace kvs
