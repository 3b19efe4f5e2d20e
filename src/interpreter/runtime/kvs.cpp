// The interpreter object: running a program, the execution loop and command dispatch.
#include "runtime/kvs.h"
#include "text/script_files.h"

#include "runtime/analysis.h"
#include "runtime/loader.h"
#include "text/brackets.h"
#include "text/file_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <new>
#include <sys/resource.h>

namespace kvs {

Kvs::Kvs(const Services& services)
    : services_(nullServices_.Complete(services)),
      globals_(std::make_unique<VariableTable>(Scopes)) {
    // A host may run statements before any program: they run in an empty main program.
    Context.Owner = this;
    Context.AddProgram(std::make_unique<ProgramRecord>());
    RunState = kIdle;
    // The recursion limit watches the real stack: remember where it starts and how far it
    // may grow.
    char here = 0;
    const auto base = quintptr(&here);
    struct rlimit limit {};
    size_t stackLimit = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        stackLimit = size_t(limit.rlim_cur);
    // Keep a quarter of the stack (at least 1 MiB) for what runs after the check.
    const size_t usable = stackLimit - qMin(stackLimit, qMax<size_t>(stackLimit / 4, 1u << 20));
    stackFloor_ = base - qMin<quintptr>(usable, base);
    stackCeiling_ = base + qMin<quintptr>(usable, ~quintptr(0) - base);
}

Kvs::~Kvs() = default;

void Kvs::Reset() {
    ProgramTitle = QStringLiteral("Kavuno");
    Error = ErrorState();
    ProcedureVariables = nullptr;
    ActiveNameTable = 0;
    analyses_.Clear();
    globals_ = std::make_unique<VariableTable>(Scopes);
    procedures_.Clear();
    retiredPrograms_.clear();
    ProgressProcedure.clear();
    lastProgress_ = -1;
    CurrentLine = 0;
    CurrentProgram = 0;
    services_.Objects->ResetObjectState();
    StopRequested = false;
    ExitRequested = false;
    JumpRequested = false;
    RunState = kRunning;
    result_.Set(QString());
    steps_ = 0;
    noDisplayReported_ = false;
}

bool Kvs::RunFile(const QString& fileName, qint32 flag, bool preserve) {
    QString name = fileName;
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    // The script's path is made absolute at once: "今の位置" names its folder wherever the
    // script goes later.
    CurrentFileName = AbsolutePath(name);
    const std::optional<QString> text = ReadScriptFile(CurrentFileName);
    // A scrambled script (of a standalone program) names its files from the program's folder.
    if (text && IsScrambledScriptPath(CurrentFileName))
        CurrentFileName = QCoreApplication::applicationDirPath() + u'/';
    if (!text) {
        if (!preserve) Reset();
        ReportError(msg::kNotFound, kIconError, name, QString(), kNoLine);
        if (RunState == kRunning) RunState = kIdle;
        return false;
    }
    Run(*text, flag, CurrentFileName, preserve);
    return true;
}

void Kvs::Run(const QString& program, qint32 flag, const QString& fileName, bool preserve) {
    (void)flag; // accepted for hosts; the interpreter does not examine it
    LoadProtection();
    if (!preserve) {
        if (!fileName.isEmpty()) {
            CurrentFileName = fileName;
            const QString folder = QFileInfo(fileName).absolutePath();
            if (!fileName.startsWith(u"\\\\")) QDir::setCurrent(folder);
        }
        Reset();
        Context.ClearPrograms();
    }
    if (Context.Programs().empty()) Context.AddProgram(std::make_unique<ProgramRecord>());
    Context.Owner = this;
    auto record = std::make_unique<ProgramRecord>();
    record->FileName = CurrentFileName;
    record->Lines = LoadProgramText(program, *this);
    ProgramRecord& main = *record;
    Context.SetProgram(0, std::move(record));
    BuildIfTable(main);
    RegisterProcedures(main, 0);
    ProcessEvents();
    RunLines();
    if (preserve) {
        // "終了" in the file ends only the file; a Cancel in an error box ends everything.
        StopRequested = RunState == kEndedByUser;
        return;
    }
    services_.Objects->CloseDown();
    if (RunState == kRunning) RunState = kIdle;
    CommandLineValue.clear();
}

std::shared_ptr<LineRecord> Kvs::ParsedStatement(const QString& text) {
    // Long texts (the prefixes of a long line of statements) are analysed each time.
    if (text.size() > kLongestCachedStatement)
        return std::make_shared<LineRecord>(ParseLine(text, Settings));
    TextAnalysis& analysis = *AnalysisOf(text);
    if (!analysis.statement)
        analysis.statement = std::make_shared<LineRecord>(ParseLine(text, Settings));
    return analysis.statement;
}

void Kvs::RunComnd(const QString& statement) {
    const std::shared_ptr<LineRecord> line = ParsedStatement(statement);
    ExecuteLine(*line);
}

void Kvs::DoStop() {
    StopRequested = true;
    RunState = kRunning;
}

void Kvs::DoPause() {
    if (RunState == kPaused) {
        RunState = kRunning;
        return;
    }
    RunState = kPaused;
    Error.Word.clear();
    Error.Location = LocationName();
    RaiseHostEvent(2, QStringLiteral("中断"), QString());
}

qint32 Kvs::GetErrLine() const {
    return Error.Line != 0 ? Error.Line : CurrentLine + 1;
}

void Kvs::ProcessEvents() {
    services_.Objects->Collect();
    services_.Desktop->ProcessEvents();
}

void Kvs::RunProgramLines(qint32 programIndex) {
    bool executing = true;
    for (qsizetype i = 0; !StopRequested;) {
        LineRecord* const line = i <= INT32_MAX ? Context.LineAt(programIndex, qint32(i)) : nullptr;
        if (!line) break;
        CurrentLine = qint32(i);
        CurrentProgram = programIndex;
        executing = executing && line->Kind != kProcedureHeader;
        if (executing) ExecuteLine(*line);
        JumpRequested = false;
        // The program may have been replaced (or be gone) after the line ran; read it again.
        if (const LineRecord* const after = Context.LineAt(programIndex, qint32(i)))
            executing = executing || after->Kind == kProcedureEnd;
        i = qsizetype(CurrentLine) + 1;
    }
}

void Kvs::ReportOutOfMemory() {
    ReportError(msg::kOutOfMemory, kIconError);
}

void Kvs::ReportNoDisplay() {
    if (noDisplayReported_) return;
    noDisplayReported_ = true;
    ReportErrorText(msg::Text(msg::kNoDisplay) + QStringLiteral("\\n") +
                        msg::Text(msg::kNoDisplayHint),
                    msg::Number(msg::kNoDisplay), kIconWarning);
}

bool Kvs::CheckTextLength(qint64 length) {
    if (length <= kMaxTextLength) return true;
    ReportOutOfMemory();
    return false;
}

void Kvs::ReportStackExhausted(const QString& word) {
    ++stackTrips_;
    ReportError(msg::kStackExhausted, kIconError, word);
}

bool Kvs::CountLimitedStep() {
    if (++steps_ > stepLimit_) {
        StopRequested = true;
        return false;
    }
    return true;
}

void Kvs::StatementOverflowed() {
    // Structures nested without end (loops, もし, 分岐, one-line statements within each
    // other) would exhaust the stack: the program ends with the out-of-stack-space error.
    // Procedures and script files check first, with a margin (kCallStackMargin), so that
    // their recursion ends in their own way, whatever the size of each level.
    ReportStackExhausted();
    StopRequested = true;
}

void Kvs::RunLineOfKind(LineRecord& line) {
    // The common kinds go straight on, without the frame the others need.
    switch (line.Kind) {
    case kCommandLine:
        DispatchCommand(line);
        break;
    case kVariableAssignment:
        AssignOrAppend(line);
        break;
    default:
        RunOtherLineKind(line);
        break;
    }
}

void Kvs::RunOtherLineKind(LineRecord& line) {
    switch (line.Kind) {
    case kSettingAssignment:
        if (line.Handler && line.Handler->FuncPnt)
            line.Handler->FuncPnt(line, Context);
        else
            ReportError(msg::kNoSuchSetting, kIconInformation, line.Verb);
        break;
    case kPropertyAssignment:
        if (host_ && line.Verb.startsWith(u"呼び出し元の")) {
            RaiseHostEvent(1, line.Verb.mid(6).trimmed(), line.Object);
            break;
        }
        if (!services_.Objects->SetProperty(line.Verb, line.Object))
            AssignVariable(line.Verb, EvaluateValue(line.Object));
        break;
    case kMultiStatement:
        RunMultiStatement(line.Text);
        break;
    case kProcedureCallWhole:
        CallProcedure(line.Text, QString(), &line);
        break;
    case kProcedureCallVerb:
        CallProcedure(line.Verb, line.Text, &line);
        break;
    default:
        break;
    }
}

void Kvs::RunMultiStatement(const QString& text) {
    // Each level runs the text before its last "。" as one statement (which may be split
    // further) and then goes on with the text after it. Kept as an explicit stack so that
    // a line of many statements cannot exhaust the call stack.
    struct Frame {
        QString remaining;
        bool resumed = false;
    };
    std::vector<Frame> frames;
    frames.push_back({text, false});
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.resumed && (StopRequested || ExitRequested)) {
            frames.pop_back();
            continue;
        }
        frame.resumed = true;
        const qsizetype dot = FindLastOutsideBrackets(frame.remaining, u"。");
        if (dot < 0) {
            const QString statement = frame.remaining;
            frames.pop_back();
            RunComnd(statement);
            continue;
        }
        const QString before = frame.remaining.left(dot);
        if (before.contains(u"なら")) {
            frames.pop_back();
            continue;
        }
        frame.remaining = frame.remaining.mid(dot + 1);
        const std::shared_ptr<LineRecord> line = ParsedStatement(before);
        if (line->Kind == kMultiStatement)
            frames.push_back({before, false});
        else
            ExecuteLine(*line);
    }
}

void Kvs::DispatchFirst(LineRecord& line) {
    // While no handler is known for the line, a statement whose object is a plugin goes to
    // the plugin, and one addressed to the caller to the host.
    if (!line.Handler) {
        if (services_.Plugins->HasPlugins() && DispatchToPlugin(line)) return;
        if (host_ && line.Text.contains(u"呼び出し元") && DispatchToHost(line)) return;
    }
    if (!line.DispatchDone) {
        line.DispatchDone = true;
        const CommandEntry* entry = Commands.Find(line.Verb);
        // A verb form whose family is not built yet does not hide a procedure of its name.
        if (entry && !entry->FuncPnt && HasProcedure(line.Verb)) entry = nullptr;
        const bool exact = entry != nullptr;
        if (!entry) {
            if (HasProcedure(line.Text)) {
                line.Kind = kProcedureCallWhole;
                CallProcedure(line.Text, QString(), &line);
                return;
            }
            if (HasProcedure(line.Verb)) {
                line.Kind = kProcedureCallVerb;
                CallProcedure(line.Verb, line.Text, &line);
                return;
            }
            for (const QString& name : procedures_.Names()) {
                if (FindOutsideBrackets(line.Verb, name) >= 0) {
                    line.DispatchDone = false; // searched again next time
                    CallProcedure(name, line.Text, &line);
                    return;
                }
            }
            for (const CommandEntry& candidate : Commands.Entries()) {
                if (line.Verb.contains(candidate.Name)) {
                    entry = &candidate;
                    break;
                }
            }
        }
        if (entry && entry->FuncPnt) line.Handler = entry;
        if (entry) {
            // Splitting again keeps a verb that ends in its particle (右へ　10).
            const QString verb = line.Verb;
            SplitByParticles(line, entry->Joshi);
            if (exact) line.Verb = verb;
            // A row without a handler yet: a module loaded later may bind it.
            if (!entry->FuncPnt) line.DispatchDone = false;
        }
    }
    if (line.Handler) {
        line.Handler->FuncPnt(line, Context);
        return;
    }
    if (line.Verb == u"\r") return;
    ReportError(msg::kUnknownCommand, kIconInformation,
                line.Verb.isEmpty() ? line.Text : line.Verb);
}

void Kvs::WaitForEvents() {
    while (true) {
        ProcessEvents();
        if (StopRequested) break;
        if (!services_.Desktop->HasEventSources() && !services_.Objects->HasEventSources()) break;
        services_.Desktop->Sleep(20);
    }
}

} // namespace kvs
