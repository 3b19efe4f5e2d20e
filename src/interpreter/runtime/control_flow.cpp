// The "もし" structures: the if table built at load time, one-line and block forms.
#include "runtime/kvs.h"

namespace kvs {
namespace {

// A block end must be the whole line text, because every test compares it with ==.
const QString kIfEnd = QStringLiteral("もし終わり");

// Trailing half- and full-width blanks.
QString TrimTrailingBlanks(QString text) {
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'　'))
        text.chop(1);
    return text;
}

} // namespace

// IfDepth[i] counts the blocks enclosing line i. A header counts only the blocks around it, while
// its もし終わり also counts its own block. For example, lines "もしAが1なら", "X", "もし終わり" get depths 0, 1,
// 1.
bool Kvs::BuildIfTable(ProgramRecord& program) {
    const qsizetype n = qsizetype(program.Lines.size());
    program.IfDepth.assign(size_t(n), 0);
    program.InIfBlock.assign(size_t(n), false);
    // Each frame scans from i to the end; an inner block is a frame of its own, so that
    // deep nesting needs no deep call stack. Every line gets one count per enclosing block.
    struct Frame {
        // Index of the next line this frame looks at.
        qsizetype i;
        qsizetype header; // the "もし" line of the block, -1 at top level
        // False only for the top-level frame, which marks nothing.
        bool inside;
        // Set when this frame hands its header to a child frame. When the child pops, this frame
        // sees the header again and must not open it twice.
        bool resumed;
    };
    std::vector<Frame> frames{{0, -1, false, false}};
    const auto mark = [&](qsizetype i) {
        ++program.IfDepth[size_t(i)];
        program.InIfBlock[size_t(i)] = true;
    };
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.i >= n) {
            if (f.inside) {
                // A block that reaches the end unclosed reports its header line, counted from 1.
                ReportError(msg::kMissingIfEnd, kIconInformation, QString(), QString(),
                            int(f.header + 1));
                return false;
            }
            frames.pop_back();
            continue;
        }
        const qsizetype i = f.i;
        const QString& text = program.Lines[size_t(i)].Text;
        // After a child pops, its parent scans the child's lines again to count them. The
        // InIfBlock test stops the parent from opening an inner header a second time.
        if (!f.resumed && text.startsWith(u"もし") && text != kIfEnd && text.endsWith(u"なら") &&
            !program.InIfBlock[size_t(i)]) {
            f.resumed = true;
            frames.push_back({i + 1, i, true, false});
            continue;
        }
        f.resumed = false;
        // Only an unmarked もし終わり closes this frame. One already marked belongs to an inner block
        // and is just counted here.
        if (text == kIfEnd && !program.InIfBlock[size_t(i)]) {
            mark(i);
            frames.pop_back();
            continue;
        }
        if (f.inside) mark(i);
        ++f.i;
    }
    return true;
}

// Splits at the first "なら" into the condition, the then-part and an optional else-part after a
// later "でないなら". The flags set here choose the one-line or the block path in IfStatement.
void Kvs::CutIfParts(TextAnalysis& analysis, const QString& object) {
    ParsedIf parsed;
    const qsizetype nara = object.indexOf(u"なら");
    parsed.hasNara = nara >= 0;
    if (parsed.hasNara) {
        QString condition = TrimTrailingBlanks(object.left(nara));
        // Blanks, one 、 and blanks again are removed before looking for "のどれか" or "でない".
        if (condition.endsWith(u'、')) condition.chop(1);
        if (condition.endsWith(u"のどれか")) {
            condition.chop(4);
            parsed.any = true;
        } else if (condition.endsWith(u"でない")) {
            // "…でないなら": the condition is negated.
            condition.chop(3);
            parsed.negate = true;
        }
        parsed.condition = TrimTrailingBlanks(condition);
        // Then-part: one separator character after "なら" is skipped; an else-part
        // follows "でないなら".
        const qsizetype thenStart = nara + 3;
        const qsizetype otherwise = object.indexOf(u"でないなら", nara + 2);
        if (otherwise >= 0) {
            // One separator before "でないなら" is left out, and "+6" skips the word and one separator
            // after it. For example, "Aが1なら X でないなら Y" gives "X" and "Y".
            parsed.thenPart = object.mid(thenStart, otherwise - 1 - thenStart);
            parsed.elsePart = object.mid(otherwise + 6);
        } else {
            parsed.thenPart = object.mid(thenStart);
        }
        parsed.grouped = FindConditionGroup(parsed.condition) >= 0;
        parsed.thenBlank = TrimBlanks(parsed.thenPart).isEmpty();
        parsed.elseBlank = TrimBlanks(parsed.elsePart).isEmpty();
        // When both parts are blank, the statement is a block header and its body is on the
        // following lines.
        parsed.oneLine = !parsed.thenBlank || !parsed.elseBlank;
    }
    analysis.ifParts = std::make_shared<const ParsedIf>(std::move(parsed));
}

void Kvs::IfStatement(const QString& object, qint32 lineIndex, qint32 program,
                      TextAnalysis* owned) {
    // Held: running the statement may clear the cache.
    const std::shared_ptr<TextAnalysis> cached = owned ? nullptr : AnalysisOf(object);
    const ParsedIf& parts = IfPartsOf(owned ? *owned : *cached, object);
    if (!parts.hasNara) {
        ReportError(msg::kIfSyntax, kIconInformation);
        return;
    }

    bool result;
    if (parts.grouped) {
        // A grouped condition is re-evaluated on every run with defaultCode 0. An ungrouped one
        // keeps its parse in parts.
        result = EvaluateCondition(parts.condition, 0, parts.any);
    } else {
        if (!parts.comparison) parts.comparison = AnalysedComparison(parts.condition, 0);
        result = Compare(*parts.comparison);
    }
    if (parts.negate) result = !result;

    if (parts.oneLine) {
        // On the one-line form, a blank branch does nothing. For example, "Aが1なら X" returns at
        // once when false.
        if (result ? parts.thenBlank : parts.elseBlank) return;
        std::shared_ptr<LineRecord>& statement = result ? parts.thenLine : parts.elseLine;
        // Each branch's statement is parsed once and kept in parts.
        if (!statement) statement = ParsedStatement(result ? parts.thenPart : parts.elsePart);
        ExecuteLine(*statement);
        return;
    }
    ProgramRecord* const found = Context.ProgramAt(program);
    if (!found || !found->LineAt(lineIndex)) return;
    const ProgramRecord& record = *found;
    const qint16 own = record.IfDepth[size_t(lineIndex)];
    const qint16 next =
        size_t(lineIndex) + 1 < record.IfDepth.size() ? record.IfDepth[size_t(lineIndex) + 1] : own;
    // The body's depth is read from the line after the header, or is the header's own depth when
    // the header is the last line.
    IfBlock(result, lineIndex + 1, next != own ? next : own, program);
}

void Kvs::IfBlock(bool taken, qint32 first, qint16 depth, qint32 program) {
    qint32 b = first;
    for (;; ++b) {
        // The loop ends on a stop, an exit or LeaveIf, without running further lines.
        if (StopRequested || ExitRequested || LeaveIf) break;
        ProgramRecord* const found = Context.ProgramAt(program);
        // The program is looked up again for each line rather than held across ExecuteLineAt.
        if (!found) return;
        ProgramRecord& record = *found;
        if (!record.LineAt(b)) {
            // Running past the last line without a closing line is a missing-end error.
            ReportError(msg::kMissingIfEnd, kIconInformation);
            return;
        }
        LineRecord& line = record.Lines[size_t(b)];
        const qint16 d = record.IfDepth[size_t(b)];
        if (d < depth) continue;
        if (d == depth) {
            if (line.Text == kIfEnd) break;
            // An else line ends the block when a branch has already run; otherwise it makes the
            // lines after it run.
            if (line.Text == u"他なら" || line.Text == u"でないなら") {
                if (taken) break;
                taken = true;
                continue;
            }
            if (line.Text.startsWith(u"他でもし")) {
                if (taken) break;
                // Four characters skip "他でもし", and one blank or 、 after them is also dropped. The
                // nested IfStatement handles the rest of the chain, so this loop stops.
                QString rest = line.Text.mid(4);
                if (!rest.isEmpty() && (rest[0] == u'　' || rest[0] == u' ' || rest[0] == u'、'))
                    rest.remove(0, 1);
                IfStatement(rest, b, program);
                break;
            }
        }
        if (!taken) continue;
        // ExecuteLineAt returns the index to continue from, so lines it consumed are not visited
        // again.
        b = ExecuteLineAt(line, b);
    }
    if (StopRequested) return;
    LeaveIf = false;
    const ProgramRecord* const found = Context.ProgramAt(program);
    if (!found) return;
    const ProgramRecord& record = *found;
    // Searches forward from where the loop stopped for the first line at depth-1. CurrentLine is
    // set one before it, and JumpRequested is raised.
    qint32 after = qMax(b, first);
    while (size_t(after) < record.Lines.size() && record.IfDepth[size_t(after)] != depth - 1)
        ++after;
    CurrentLine = after - 1;
    JumpRequested = true;
}

} // namespace kvs
