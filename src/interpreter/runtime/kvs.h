// The interpreter object. One instance runs one program at a time; its members are the
// interpreter's run state, which command handlers read and change.
#pragma once

#include "model/caches.h"
#include "model/entry_table.h"
#include "model/records.h"
#include "model/text_cache.h"
#include "model/variables.h"
#include "resources/messages.h"
#include "services/host_events.h"
#include "services/services.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace kvs {

class Kvs;

// A built-in function: writes its value into result; args is the ordered argument text and
// data what its table entry carries.
using FunctionHandler = void (*)(QString& result, const QString& args, Kvs& kvs,
                                 const EntryData& data);
using FunctionTable = EntryTable<FunctionHandler>;

// The split mark: the control character U+0003 (particle mark and "object" answer).
inline constexpr QChar kSplitMark = QChar(0x0003);

// Run modes (what the interpreter was started as).
enum RunMode : qint32 {
    kRunModeLibrary = 0,
    kRunModeEditor = 1,
    kRunModeScript = 2,
    kRunModeExecutable = 3
};

// Run states.
enum RunStateValue : qint16 { kRunning = 0, kIdle = 1, kPaused = 2, kEndedByUser = 3 };

// Error modes (the setting "エラー").
enum ErrorMode : qint16 {
    kErrorShow = 0,
    kErrorProcedure = 1,
    kErrorIgnore = 2,
    kErrorContinue = 3,
    kErrorReport = 4
};

struct ErrorState {
    QString Message;
    qint16 Number = 0;
    qint16 Mode = kErrorShow;
    QString ErrorProcedure;
    QString Word;
    qint32 Line = 0;
    QString Location;
};

struct BodyPlan;
struct BodyStep;
struct Frame;
struct StepOperand;
struct StepValue;

// A script procedure: its name as written, its parameter list, the first line of its body
// and the program that holds it.
struct ProcedureParameter {
    QString Name;
    QString Particle; // empty: positional
};

struct ProcedureInfo {
    QString Name;
    // The name as called ("!" marks procedures that copy their parameters back).
    QString CalledName() const { return Name.startsWith(u'!') ? Name.mid(1) : Name; }
    QString Value;
    qint32 FuncPnt = 0;
    qint32 Num = 0;
    // The parameter list, parsed once; false when it is malformed.
    std::vector<ProcedureParameter> Parameters;
    bool ParametersValid = true;
    // Worked out from the parameters once: whether any is positional, the particles of the
    // others in order, and whether no two share a name.
    bool Positional = false;
    QStringList Particles;
    bool DistinctNames = true;
    // Named with a leading "!": the parameters are copied back to the variables the
    // arguments named.
    bool CopyBack = false;
    // The shapes of a call's variable table as its distinct parameters are made, in order
    // (see VariableTable::Shape); worked out at the first call.
    mutable std::vector<quint64> ParameterShapes;
    // The same, worked out (through any table of the interpreter) if not yet.
    const std::vector<quint64>& ShapesOfParameters(VariableTable& table) const {
        if (ParameterShapes.size() != Parameters.size()) {
            ParameterShapes.clear();
            quint64 shape = 0;
            for (const ProcedureParameter& p : Parameters)
                ParameterShapes.push_back(shape = table.ExtendedShape(shape, p.Name));
        }
        return ParameterShapes;
    }
    // The body as steps (see runtime/body_plan.h), made at a call.
    mutable std::shared_ptr<BodyPlan> Plan;
};

// The argument phrases of one call site, cut for one procedure: each with its analysis and
// where the variable a plain name names was last found.
struct TermForm;
struct BoundArgument {
    QString phrase;
    mutable VariableLookupCache lookup;
    std::shared_ptr<TermForm> form;
};
struct BoundArguments {
    std::shared_ptr<const ProcedureInfo> procedure; // kept alive: its address identifies it
    std::vector<BoundArgument> pieces;
};
// The argument of a parameter the call leaves out.
inline const BoundArgument kMissingArgument;

// The comparisons a condition makes, by code.
namespace comparison {
enum Code : int {
    kEqual = 0,
    kNotEqual = 1,
    kGreater = 2,
    kLess = 3,
    kGreaterOrEqual = 4,
    kLessOrEqual = 5,
    kRange = 6,
    kOneOf = 7,
    kExists = 10,
    kUpper = 11,
    kLower = 12,
    kHiragana = 13,
    kKatakana = 14,
    kHalfWidth = 15,
    kFullWidth = 16,
    kNumber = 17,
    kNotNumber = 18,
    kPattern = 19,
    kObject = 20,
    kEmpty = 21,
    kFile = 101,
    kFolder = 102,
};
} // namespace comparison

// A condition analysed once: where its operands are and which comparison it is.
struct ParsedComparison {
    bool valid = false;
    int code = 0;
    QString left;
    QString right;
    // A comparison of two numbers (greater, less ...) whose right side is a plain value:
    // both sides are read as numbers, variables straight from their numbers.
    bool numeric = false;
    VariableLookupCache leftLookup;
    VariableLookupCache rightLookup;
    // A side written as a number, read once (when `constants` is set).
    bool constants = false;
    num::MaybeNumber leftConstant;
    num::MaybeNumber rightConstant;
};

// An if statement's text analysed once.
struct ParsedIf {
    bool hasNara = false;
    QString condition;
    bool any = false;
    bool negate = false;
    QString thenPart;
    QString elsePart;
    bool oneLine = false; // a then-part or an else-part is on the line
    bool thenBlank = true;
    bool elseBlank = true;
    bool grouped = false; // the condition holds a group in ［］
    // Filled when first needed: the comparison and the statements of the parts.
    mutable std::shared_ptr<ParsedComparison> comparison;
    mutable std::shared_ptr<LineRecord> thenLine;
    mutable std::shared_ptr<LineRecord> elseLine;
};

// The procedures by name (ignoring case); a later definition replaces an earlier one.
class ProcedureTable {
public:
    const ProcedureInfo* Find(const QString& name) const;
    // The entry, kept alive for a caller while the table changes.
    std::shared_ptr<const ProcedureInfo> Share(const QString& name) const;
    void Add(ProcedureInfo info);
    void Clear();
    // Names in table order (a replaced entry moves to the end).
    const QStringList& Names() const { return order_; }
    bool IsEmpty() const { return order_.isEmpty(); }
    // Changes whenever an entry is added or the table is cleared.
    quint64 Version() const { return version_; }

private:
    const std::shared_ptr<const ProcedureInfo>* Lookup(const QString& name) const;

    std::unordered_map<QString, std::shared_ptr<const ProcedureInfo>, FoldedHash, FoldedEqual>
        byKey_;
    QStringList order_;
    quint64 version_ = 0;
};

// A number arithmetic reads or gives, and whether it is a whole number in the range a value
// holds as it is (see Value): two such numbers added, subtracted or multiplied give an exact
// whole number, which needs neither rounding nor a test of its own.
struct ArithmeticNumber {
    num::MaybeNumber number;
    bool held = false;
};

// Compiled arithmetic: the postfix form of one expression text.
struct PostfixToken {
    enum Kind : quint8 { Number, Operator, Name, Text } kind = Text;
    quint8 op = 0;                          // operator code 1..7 (+ - * / ^ % \)
    bool held = false;                      // the constant is a held whole number
    double number = 0;                      // constant value
    QString text;                           // a name or another term, evaluated at run time
    VariableLookupCache lookup;             // for names
    mutable std::shared_ptr<TermForm> form; // another term's analysis, once evaluated
};
using Postfix = std::vector<PostfixToken>;

// An assignment target with an index, analysed once per text.
struct IndexedTarget {
    bool indexed = false;
    bool missingClose = false;
    QString base;
    QString index;
    VariableLookupCache lookup;
    VariableLookupCache indexLookup;
};

// What evaluation does with a text (decided once per text).
struct TermForm {
    enum Kind : quint8 {
        Literal,
        Concat,
        Interpolate,
        Arithmetic,
        Inner,
        Call,
        Name
    } kind = Literal;
    QString text;      // the value, the quoted text, the expression, the inner text or the term
    QString name;      // a call's or a plain name's name
    QString args;      // a call's argument text
    QStringList parts; // concatenated parts
    // The parts' analyses, each kept at its first evaluation (a bracketed text's: that of
    // the text inside the brackets, kept once a body plan read it).
    mutable std::vector<std::shared_ptr<TermForm>> partForms;
    bool plain = false;     // a plain name: looked up as a variable first
    bool nameHasNo = false; // a call's name holds "の" (it may name a dictionary entry)
    VariableLookupCache lookup;
    VariableLookupCache argsLookup; // a call's argument as a variable index
    // A call of a user procedure, as found for these versions of the tables, and its
    // arguments as cut for that procedure.
    std::shared_ptr<const ProcedureInfo> procedure;
    quint64 procedureVersion = ~quint64(0);
    quint64 procedureFunctions = ~quint64(0); // the function table's version then
    std::shared_ptr<const BoundArguments> bound;
    // The built-in function the name names, as found for this version of the table.
    const FunctionTable::Entry* function = nullptr;
    quint64 functionVersion = ~quint64(0);
    std::shared_ptr<Postfix> postfix; // an arithmetic text compiled, when first evaluated
    // The compiled arithmetic holds only numbers, operators and plain names: while each
    // name is a variable, its value needs no evaluation steps (see VariableArithmetic).
    bool variablesOnly = false;
};

// Everything the interpreter works out from one text, each part when first asked for: the
// text as a value, as arithmetic, as a condition, as the object of an if line, as a
// statement and as an assignment target. Worked out from the text alone, an analysis never
// becomes wrong (the lookups it remembers check themselves). Lines of a loaded program own
// the analyses of their texts; texts made while the program runs find theirs in the one
// analysis cache of the interpreter (see model/caches.h).
struct TextAnalysis {
    std::shared_ptr<TermForm> term;
    std::shared_ptr<Postfix> arithmetic;
    std::shared_ptr<ParsedComparison> comparison; // with the default code comparisonCode
    int comparisonCode = 0;
    std::shared_ptr<const ParsedIf> ifParts;
    std::shared_ptr<LineRecord> statement;
    std::shared_ptr<IndexedTarget> target;
};

class Kvs {
public:
    // The services are not owned and must outlive the object; null members answer as a
    // program without that facility. The verb, function and setting tables start empty:
    // Interpreter (core/interpreter.h) is the interpreter with the language's own.
    explicit Kvs(const Services& services = {});
    ~Kvs();
    Kvs(const Kvs&) = delete;
    Kvs& operator=(const Kvs&) = delete;

    // ---- Driving the interpreter
    // Reads and runs a script file. False when the file could not be read.
    bool RunFile(const QString& fileName, qint32 flag = 0, bool preserve = false);
    void Run(const QString& program, qint32 flag, const QString& fileName, bool preserve);
    void RunComnd(const QString& statement);
    void DoStop();
    void DoPause();
    qint16 GetStatus() const { return RunState; }
    qint32 GetErrLine() const;
    QString GetErrWord() const { return Error.Word; }
    QString GetFunc(const QString& text) { return EvaluateValue(text); }
    // The script name of an object (its id as the object host gives it).
    QString GetObjName(quint64 object) { return services_.Objects->NameOf(object); }
    // Flag 1: the global variables as "◆name" and value lines; flag 3: every variable with
    // its scope, one a line; anything else: empty.
    QString GetForEditor(int flag);
    // Object operations refer to this window (of an embedding program) from now on.
    void SetObj(quint64 window) { services_.Objects->UseHostWindow(window); }
    // An attached host gets the run's events and turns the run mode to "エディタ"; none
    // turns it back.
    void SetDebugObj(HostEvents* host);
    void SetStopLine(std::vector<bool> lines) { stopLines_ = std::move(lines); }
    const std::vector<bool>& StopLines() const { return stopLines_; }
    void ErrMessage(const QString& message, int number, int icon, const QString& replacement);
    // The service of hosts and plugins: items by name (see the table in automation.cpp).
    QVariant GetSetInfo(const QString& item, const QString& content);
    // Raises a host event: 0 GetData, 1 SetData, 2 RunCmd, 3 RunFunc. "True" (empty for
    // GetData) when the host handled it, else empty.
    QString RaiseHostEvent(int kind, const QString& item, const QString& value);
    // Any public method by its name, with text and number arguments (for plugins and
    // scripting hosts); found is false for an unknown name.
    QVariant CallMethod(const QString& name, const QVariantList& arguments, bool* found);
    HostEvents* Host() const { return host_; }
    // Loads a text as the main program in place of the running one, whose lines stay alive
    // until the next reset (a line of it may be running).
    void ReplaceMainProgram(const QString& text);
    // Reports progress to the script's progress procedure (the setting "処理状況").
    void ReportProgress(double done, double total);
    QString ProgressProcedure;
    bool AdvancedErrors = false;    // errors go to the host instead of boxes (editor mode)
    bool EventHandlingFlag = false; // stored for hosts
    bool StartingUp = false;        // the start-up flag a script can read

    // ---- Execution loop and dispatch
    void RunLines() { RunProgramLines(0); }
    // Runs one statement: counted as a step, stopped when the stack runs low, named as
    // the running statement while it runs, and reported when memory runs out. The plain
    // steps (a procedure's return, a value given to a plain name, a declaration of
    // procedure variables, an if line) are taken here; every other line goes by its kind
    // (RunLineOfKind).
    [[gnu::always_inline]] void ExecuteLine(LineRecord& line) {
        if (line.Text.isEmpty()) return;
        if (!CountStep()) return;
        if (StackIsLow()) [[unlikely]] {
            StatementOverflowed();
            return;
        }
        const QString* const outer = runningStatement_;
        runningStatement_ = &line.Text;
        try {
            if (line.Lean == kLeanReturn && line.Kind == kCommandLine) {
                Return(line);
            } else if (line.AppendForm == 2 && line.Kind == kVariableAssignment) {
                AssignToPlainName(line, LineForm(line, line.Object));
            } else if (line.Declares()) {
                DeclareVariables(line);
            } else if (line.Kind == kIfLine) {
                IfStatement(line.Object, CurrentLine, CurrentProgram,
                            &LineAnalysis(line, line.Object));
            } else {
                RunLineOfKind(line);
            }
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory();
        }
        runningStatement_ = outer;
    }
    // Runs the line at index `at` of the current program as a structure's body line runs:
    // the index where the body goes on from (the line a handler jumped to, else `at`).
    [[gnu::always_inline]] qint32 ExecuteLineAt(LineRecord& line, qint32 at) {
        CurrentLine = at;
        ExecuteLine(line);
        if (!JumpRequested) return at;
        JumpRequested = false;
        return CurrentLine;
    }
    void WaitForEvents();
    // Lets pending events run once (the desktop service's pump).
    void ProcessEvents();

    // ---- Sentence analysis helpers that need the interpreter
    // The phrases of the current line for the given particles (see analysis.h).
    // The line's arguments for these particles (valid until the line is split again).
    const QStringList& GetArguments(LineRecord& line, const QStringList& particles) {
        // The same split of the same work text (its buffer, held by the line) for the same
        // particle list (handlers pass one shared list): the arguments it left.
        if (line.LastSplitWork.constData() == line.WorkText.constData() &&
            line.LastSplitWork.size() == line.WorkText.size() && !line.LastSplitWork.isNull() &&
            line.LastSplitList.constData() == particles.constData()) [[likely]]
            return line.Arguments;
        return SplitAgain(line, particles);
    }
    const QStringList& SplitAgain(LineRecord& line, const QStringList& particles);
    // Cuts a comma list (SplitListRaw); items evaluated when asked, then decoded.
    QStringList SplitList(const QString& text, bool evaluate);
    // Cuts a function's argument text (SplitCallArgumentsRaw); pieces evaluated when asked.
    QStringList SplitCallArguments(const QString& args, bool evaluate);
    // The evaluated pieces of an index: SplitList with evaluation, quicker for one term.
    QStringList IndexPieces(const QString& index);
    // A single whole-number index read without evaluation steps; nullopt when the index
    // needs the full evaluation.
    num::MaybeWhole QuickIndex(const QString& index, VariableLookupCache* cache = nullptr) {
        // A variable found where it was last found, holding a number (whole and in range).
        if (const Variable* v = cache ? RememberedVariable(*cache) : nullptr)
            if (const auto held = v->HeldNumber()) [[likely]]
                return static_cast<qint64>(*held);
        return QuickIndexSlowly(index, cache);
    }
    num::MaybeWhole QuickIndexSlowly(const QString& index, VariableLookupCache* cache);

    // ---- Expressions
    // The value of a text. A whole number that arithmetic gives or a variable holds comes
    // back as the number, its text written only when read.
    Value Evaluate(const QString& text);
    QString EvaluateValue(const QString& text) { return Evaluate(text).TakeText(); }
    double EvaluateArithmetic(const QString& text);
    double EvaluatePostfix(const Postfix& postfix, const QString& text);
    // An evaluated value read as a number: numeric text by its value, else its leading
    // number after narrowing (0 when none).
    // With a line, the text is the line's value text and the line keeps its analysis.
    double EvaluateNumber(const QString& text, VariableLookupCache* cache = nullptr,
                          LineRecord* line = nullptr) {
        // A variable found where it was last found, holding a number: that number.
        if (const Variable* v = cache ? RememberedVariable(*cache) : nullptr) [[likely]]
            if (const auto n = v->Number()) return *n;
        return EvaluateNumberSlowly(text, cache, line);
    }
    double EvaluateNumberSlowly(const QString& text, VariableLookupCache* cache, LineRecord* line);

    // ---- Conditions (codes: see comparison::Code)
    bool ParseComparison(const QString& condition, int defaultCode);
    // The comparison an analysed condition makes (reports error 3 for an invalid one).
    bool Compare(ParsedComparison& parsed) {
        // Two numbers, a side written as a number read once.
        if (parsed.valid && parsed.numeric && parsed.constants) [[likely]] {
            const double a = parsed.leftConstant ? *parsed.leftConstant
                                                 : EvaluateNumber(parsed.left, &parsed.leftLookup);
            const double b = parsed.rightConstant
                                 ? *parsed.rightConstant
                                 : EvaluateNumber(parsed.right, &parsed.rightLookup);
            return CompareNumbers(parsed.code, a, b);
        }
        return CompareSlowly(parsed);
    }
    static bool CompareNumbers(int code, double a, double b) {
        switch (code) {
        case comparison::kGreater:
            return a > b;
        case comparison::kLess:
            return a < b;
        case comparison::kGreaterOrEqual:
            return a >= b;
        default:
            return a <= b;
        }
    }
    bool CompareSlowly(ParsedComparison& parsed);
    // The analysis of a condition without groups ("もし" conditions use code 0).
    std::shared_ptr<ParsedComparison> AnalysedComparison(const QString& condition, int defaultCode);
    bool EvaluateCondition(const QString& text, int defaultCode, bool any);
    bool ComparePredicate(const QString& value, const QString& rightText);
    bool EvaluateComparison(const QString& left, const QString& rightText, int code);

    // ---- Variables
    // The variable of that name in the procedure, file or global scope; null when none.
    Variable* FindVariable(const QString& name);
    // The same, remembering the answer in a cache of the caller (a line, a loop).
    // A lookup holds while no variable came or went in the three tables it searched. A
    // procedure variable comes before the others: a table of the same shape (the same names
    // in the same order) has it at the same position, whatever the other tables hold.
    bool LookupStillValid(const VariableLookupCache& cache) const {
        if (cache.procedureShape != (ProcedureVariables ? ProcedureVariables->Shape() : 0))
            return false;
        return cache.procedureIndex >= 0 || (cache.outerGeneration == Scopes.OuterGeneration() &&
                                             cache.program == CurrentProgram);
    }
    // The variable a still valid lookup found (null: none).
    Variable* CachedVariable(const VariableLookupCache& cache) const {
        return cache.procedureIndex >= 0 ? &ProcedureVariables->At(cache.procedureIndex)
                                         : cache.variable;
    }
    // The variable a lookup found, while the lookup still holds (null when it no longer
    // holds or found none).
    Variable* RememberedVariable(const VariableLookupCache& cache) const {
        return LookupStillValid(cache) ? CachedVariable(cache) : nullptr;
    }
    Variable* FindVariable(const QString& name, VariableLookupCache& cache) {
        if (LookupStillValid(cache)) [[likely]]
            return CachedVariable(cache);
        return LookUp(name, cache);
    }
    // Looks the name up and remembers where it was found.
    Variable* LookUp(const QString& name, VariableLookupCache& cache);
    // The variable of that name in the file or global scope.
    Variable* FindOutsideProcedure(const QString& name);
    QString GetVariable(const QString& name, bool* notFound, const QString& index = QString(),
                        VariableLookupCache* cache = nullptr,
                        VariableLookupCache* indexCache = nullptr);
    void AssignVariable(const QString& name, const QString& text);
    // `owned` is the analysis of the name when a line owns one.
    void AssignVariable(const QString& name, Value value, TextAnalysis* owned = nullptr);
    // True when the key may name a dictionary entry; an empty key is reported.
    bool CheckDictionaryKey(const QString& key);
    // The dictionary with the entry of that key set to the value; nothing (reported) when
    // the key is empty or the dictionary would grow past the longest value.
    std::optional<QString> DictionaryWithEntry(const QString& dictionary, const QString& key,
                                               const QString& value);
    // The same in place in a variable's value; false (reported) as DictionaryWithEntry.
    bool SetDictionaryEntry(Variable& dictionary, const QString& key, const QString& value);
    VariableTable& CurrentFileVariables();       // created on first use
    VariableTable* ProcedureVariables = nullptr; // the running procedure's, if any

    // ---- Errors and resources
    // The line a report names: -1 the line running; kNoLine none (a script that could not be
    // read has no lines); any other the line of that number.
    static constexpr int kNoLine = -2;
    // Reports a message of the catalogue (resources/messages.h) under its number: "%1" in
    // its text becomes the replacement; the word (else the replacement) is the error's word.
    int ReportError(msg::Id id, int icon, const QString& replacement = QString(),
                    const QString& word = QString(), int line = -1);
    // Reports a message whose "%1", "%2"... the reporter fills in (msg::Filled): the report
    // has no replacement and no word.
    int ReportFilledError(msg::Id id, int icon, std::initializer_list<QStringView> inserts);
    // A message by its number in the message table, and a text under a number: for the
    // numbers and texts that hosts and plugins give.
    int ReportError(int number, int icon, const QString& replacement = QString(),
                    const QString& word = QString(), int line = -1);
    int ReportErrorText(const QString& text, int number, int icon,
                        const QString& replacement = QString(), const QString& word = QString(),
                        int line = -1);
    int ShowError(const QString& message, int number, int buttons, const QString& replacement,
                  const QString& word, int line);
    QString EvaluateWithTable(int table, const QString& text);
    quint32 ParseColour(const QString& text);
    QString LocationName() const;

    // ---- Procedures
    // Whether a script procedure of that name exists.
    bool HasProcedure(const QString& name) const;
    // "ここだけの変数は、A、B": makes the variables the line names in the running
    // procedure's variables (outside procedures, the file's); a name already there is
    // reported.
    void DeclareVariables(LineRecord& line);
    // The same for a declaration line that runs again in a table of the shape it met before
    // (whose names it makes without a clash): true when the names are made, false when the
    // line needs the full step.
    [[gnu::always_inline]] bool DeclaredAgain(LineRecord& line, VariableTable& scope) {
        // A table of the shape in which the names were all made before holds none of them,
        // and takes them in the shapes they made of it then.
        const auto count = size_t(line.Names.size());
        if (scope.Shape() != line.FreeShape || line.NameShapes.size() != count || count == 0)
            return false;
        const QStringList& names = line.Names;
        for (size_t i = 0; i < count; ++i)
            if (const QString& name = names[qsizetype(i)]; !name.isEmpty())
                scope.Create(name, line.NameShapes[i]);
        return true;
    }
    // Calls a script procedure: as a command (with its line) or as a function (with its
    // argument text). False when no procedure has that name.
    bool CallProcedure(const QString& name, const QString& argumentText, LineRecord* commandLine);
    // A call site may keep the arguments as cut for the procedure in `site`.
    bool CallProcedure(const std::shared_ptr<const ProcedureInfo>& found,
                       const QString& argumentText, LineRecord* commandLine,
                       std::shared_ptr<const BoundArguments>* site = nullptr);
    // Runs an event procedure (no parameters); false when there is none.
    bool RunEventProcedure(const QString& name, quint64 objectId = 0);
    const ProcedureInfo* FindProcedure(const QString& name) const { return procedures_.Find(name); }
    bool RunProcedureEntry(const ProcedureInfo* entry, quint64 objectId = 0);
    // Collects the procedure headers of a program. Reports a bad name and stops there.
    void RegisterProcedures(ProgramRecord& program, qint32 index);
    // Marks the lines of block "もし" structures; false (reported) when one has no end.
    bool BuildIfTable(ProgramRecord& program);
    // Loads a script text as a further program ("参照") or runs it in place ("実行").
    void ReferenceFile(const QString& path, const QString& text);
    void ExecuteFile(const QString& text);
    // Procedure nesting, for the recursion limit.
    int ProcedureDepth() const { return procedureDepth_; }

    // ---- Control flow
    // `owned` is the analysis of the object when a line owns one.
    void IfStatement(const QString& object, qint32 lineIndex, qint32 program,
                     TextAnalysis* owned = nullptr);
    void IfBlock(bool taken, qint32 first, qint16 depth, qint32 program);
    bool LeaveIf = false;
    bool LeaveLoop = false;
    // Runs the top-level lines (outside procedures) of a program.
    void RunProgramLines(qint32 program);

    // ---- Protection
    void LoadProtection();
    // True when a command of the group may run; reports error 99 and gives false if not.
    bool CheckProtection(int group);
    bool ProtectionGroups[10] = {};

    // The longest text a value may grow to (in UTF-16 units). A value that would grow past
    // it is refused with the language's out-of-memory error, so that no script can exhaust
    // the machine's memory through one value.
    static constexpr qsizetype kMaxTextLength = qsizetype(1) << 27;
    // True when a value of that length may be made; reports error 7 otherwise.
    bool CheckTextLength(qint64 length);
    void ReportOutOfMemory();
    // Reports that windows need a display (error 901) and how to run without one: once a
    // run, however many statements need one.
    void ReportNoDisplay();
    // Reports the out-of-stack-space error (28).
    void ReportStackExhausted(const QString& word = QString());

    // Set by a function handler whose result overflowed (reported as error 90).
    bool OverflowRaised = false;

    // ---- Functions
    QString CallFunction(const QString& name, bool* notFound, const QString& args);
    // The same with the name's entry (null when no function has the name) found already.
    QString CallFunction(const FunctionTable::Entry* entry, const QString& name, bool* notFound,
                         const QString& args);

    // ---- Services
    DesktopService& Desktop() { return *services_.Desktop; }
    ScriptObjects& Objects() { return *services_.Objects; }
    WindowHost& Windows() { return *services_.Windows; }
    ScreenFacts& Screen() { return *services_.Screen; }
    Keyboard& Keys() { return *services_.Keys; }
    EventFacts& Events() { return *services_.Events; }
    TrayIcon& Tray() { return *services_.Tray; }
    SystemService& System() { return *services_.System; }
    Canvas& Drawing() { return *services_.Drawing; }
    CommonDialogs& Dialogs() { return *services_.Dialogs; }
    PrintService& Printer() { return *services_.Printer; }
    MediaService& Media() { return *services_.Media; }
    Clipboard& Clip() { return *services_.Clip; }
    MessageChannels& Messages() { return *services_.Messages; }
    PluginHost& Plugins() { return *services_.Plugins; }
    // A module loaded (at the start, or in the middle of a run: the desktop module with a
    // console run's first window, a plugin): the services it sets take the place of these,
    // and its hook binds its handlers to the rows of the tables.
    void Load(const Services& module) {
        services_.Take(module);
        if (module.BindHandlers.Bind) module.BindHandlers.Bind(*this, module.BindHandlers.Data);
    }

    // Stops the run after this many executed lines and loop passes (0: no limit). For fuzzing.
    void SetStepLimit(quint64 steps) { stepLimit_ = steps; }
    // Counts one step; false (and the run stopped) when the limit is reached.
    bool CountStep() { return stepLimit_ == 0 || CountLimitedStep(); }

    // ---- Run state (the interpreter's globals)
    // Shared by every variable table of this interpreter: declared before the tables.
    VariableScopes Scopes;
    RunContext Context;
    qint32 CurrentLine = 0;
    qint32 CurrentProgram = 0;
    bool StopRequested = false;
    bool ExitRequested = false;
    bool JumpRequested = false;
    qint16 RunState = kIdle;
    qint32 RunMode = kRunModeScript;
    // The text of the statement that runs now, the innermost one (empty when none runs):
    // what the protection question names.
    QString RunningStatement() const { return runningStatement_ ? *runningStatement_ : QString(); }
    ErrorState Error;
    // The value the last procedure call or value-giving command left ("それ"). A whole
    // number is kept as a number until its text is read.
    const QString& LastResult() const { return result_.Text(); }
    void SetLastResult(const QString& value) { result_.Set(value); }
    void SetLastResultNumber(double value) { result_.SetNumber(value); }
    // Evaluates a text as the last result (see EvaluateInto).
    // With a line, the text is the line's value text and the line keeps its analysis.
    void SetLastResultFrom(const QString& text, VariableLookupCache* lookup = nullptr,
                           LineRecord* line = nullptr) {
        EvaluateInto(result_, text, lookup, line ? LineForm(*line, text) : nullptr);
    }
    // Leaves the running procedure (outside procedures, the program), the value of the
    // line's LeanValue, when it has one, becoming the last result.
    void Return(LineRecord& line) {
        if (!line.LeanValue.isEmpty()) SetLastResultFrom(line.LeanValue, &line.Lookups[0], &line);
        ExitRequested = true;
    }
    // Evaluates a text into a variable: the variable a plain name names is taken as it is
    // (that variable is given back), any other value as evaluation gives it, an arithmetic
    // one as its number. `lookup` remembers where the plain name was found; `form` is the
    // text's analysis when the caller holds it.
    const Variable* EvaluateInto(Variable& target, const QString& text,
                                 VariableLookupCache* lookup = nullptr, TermForm* form = nullptr) {
        // A variable named by a plain name, found where it was last found: its value as is.
        if (const Variable* v = RememberedPlainName(text, lookup, form)) [[likely]] {
            if (v != &target) target.SetFrom(*v);
            return v;
        }
        return EvaluateIntoSlowly(target, text, lookup, form);
    }
    // The variable a text that is a plain name (its analysis `form`) names, found where
    // `lookup` last found it; null when the text is no plain name or the lookup no longer
    // holds.
    const Variable* RememberedPlainName(const QString& text, const VariableLookupCache* lookup,
                                        const TermForm* form) const {
        return form && lookup && form->plain && form->name.size() == text.size()
                   ? RememberedVariable(*lookup)
                   : nullptr;
    }
    const Variable* EvaluateIntoSlowly(Variable& target, const QString& text,
                                       VariableLookupCache* lookup, TermForm* form);
    // The last result as evaluation gives it: its number when one is asked for and held.
    QString ProgramTitle = QStringLiteral("Kavuno");
    QString CurrentFileName;
    QString CommandLineValue;
    QString SettingsFilePath; // the settings file ("設定ファイル")
    int ActiveNameTable = 0;  // resource table whose keys act as names; 0 = none

    // The interpreter's one random generator, seeded once when the interpreter is made.
    QRandomGenerator Random{QRandomGenerator::system()->generate()};

    CommandTable Commands;
    FunctionTable Functions;
    SettingTable Settings;
    VariableTable* Globals() { return globals_.get(); }

private:
    void Reset();
    bool noDisplayReported_ = false;
    void DispatchCommand(LineRecord& line) {
        // A line whose handler is known: the handler.
        if (line.DispatchDone && line.Handler) [[likely]] {
            line.Handler->FuncPnt(line, Context);
            return;
        }
        DispatchFirst(line);
    }
    void DispatchFirst(LineRecord& line);
    // Runs a line of a kind ExecuteLine does not take itself.
    void RunLineOfKind(LineRecord& line);
    // The same for the kinds but commands and variable assignments.
    void RunOtherLineKind(LineRecord& line);
    void StatementOverflowed();
    void RunMultiStatement(const QString& text);
    // The analysis of a text made while the program runs (see TextAnalysis): the cache's,
    // or a new empty one that the cache keeps from now on. The cache keeps it until the
    // outermost evaluation returns; whoever runs code while using it holds a copy.
    // The reference holds until the cache next changes: copy it to keep it.
    const std::shared_ptr<TextAnalysis>& AnalysisOf(const QString& text);
    // The analysis a line owns for its value text (an assignment's value, an if line's
    // object, the value a command gives), made when the line first runs (and again should
    // the text ever change).
    TextAnalysis& LineAnalysis(LineRecord& line, const QString& text) {
        return OwnedAnalysis(line.Analysis, line.AnalysedText, text);
    }
    // The term analysis of the line's value text (see LineAnalysis).
    TermForm* LineForm(LineRecord& line, const QString& text) {
        return TermOf(LineAnalysis(line, text), text).get();
    }
    // The analysis an assignment line owns for its target text.
    TextAnalysis& TargetAnalysis(LineRecord& line) {
        return OwnedAnalysis(line.TargetAnalysis, line.TargetText, line.Verb);
    }
    // The analysis a line keeps in `slot` for the text it holds in `analysed`: made anew
    // when the text is another.
    TextAnalysis& OwnedAnalysis(std::shared_ptr<TextAnalysis>& slot, QString& analysed,
                                const QString& text) {
        // The same buffer needs no comparison.
        if (slot && analysed.constData() == text.constData() && analysed.size() == text.size())
            [[likely]]
            return *slot;
        return RenewAnalysis(slot, analysed, text);
    }
    TextAnalysis& RenewAnalysis(std::shared_ptr<TextAnalysis>& slot, QString& analysed,
                                const QString& text);
    // A statement text analysed once; held by shared pointer so that a record stays alive
    // while it runs even if the cache is cleared.
    std::shared_ptr<LineRecord> ParsedStatement(const QString& text);
    // A plain name takes the value as evaluation gives it (a whole number as its number).
    void AssignToPlainName(LineRecord& line, TermForm* form) {
        Value value = EvaluateWhole(form);
        // Found after evaluation, which may make or remove variables.
        if (Variable* var = FindVariable(line.Verb, line.Lookups[0])) [[likely]]
            var->Set(std::move(value));
        else
            AssignVariable(line.Verb, std::move(value));
    }
    void AssignOrAppend(LineRecord& line);
    // "AはA＆X＆…": appends the parts after A to A, in place while nothing else changed A;
    // false (nothing done) when A is no variable.
    bool AppendInPlace(LineRecord& line, const TermForm& form);
    std::shared_ptr<Postfix> CompileArithmetic(const QString& text);
    ArithmeticNumber OperandValue(const PostfixToken& token);
    // The number a call of the user procedure it found last time gives (see
    // CallsKnownProcedure), as an operand of arithmetic.
    ArithmeticNumber KnownCallNumber(TermForm& form);
    // Runs compiled arithmetic (see EvaluatePostfix).
    ArithmeticNumber RunArithmetic(const Postfix& postfix, const QString& text);
    // The value of arithmetic of numbers and plain names while every name is a variable,
    // worked out as EvaluatePostfix would (no code runs); no number when a name is none.
    ArithmeticNumber VariableArithmetic(const Postfix& postfix);
    Value EvaluateTerm(TermForm& form);
    // Whether a term is a call of the user procedure it found last time: no function or
    // procedure came since, and the name names no variable (an indexed variable comes
    // first) and holds no "の" (nor a dictionary entry).
    bool CallsKnownProcedure(TermForm& form) {
        return form.kind == TermForm::Call && KnowsProcedure(form) && !form.nameHasNo &&
               !FindVariable(form.name, form.lookup);
    }
    // Whether the user procedure a call term found is still the one its name calls, while
    // no function or procedure came.
    bool KnowsProcedure(const TermForm& form) const {
        return form.procedure && form.procedureVersion == procedures_.Version() &&
               form.procedureFunctions == Functions.Version();
    }
    // The analysis of part i of a concatenation, which the form keeps (and never replaces)
    // once made.
    TermForm* PartForm(const TermForm& form, qsizetype i);
    // The analysis of a text for evaluation. Kept alive while an evaluation of it runs (or
    // by its analysis); a copy keeps it for longer.
    const std::shared_ptr<TermForm>& FormOf(const QString& text) {
        return TermOf(*AnalysisOf(text), text);
    }
    const std::shared_ptr<TermForm>& TermOf(TextAnalysis& analysis, const QString& text) {
        if (!analysis.term) ClassifyInto(analysis, text);
        return analysis.term;
    }
    void ClassifyInto(TextAnalysis& analysis, const QString& text);
    // The if line's parts of an analysis of its object text.
    const ParsedIf& IfPartsOf(TextAnalysis& analysis, const QString& object) {
        if (!analysis.ifParts) CutIfParts(analysis, object);
        return *analysis.ifParts;
    }
    void CutIfParts(TextAnalysis& analysis, const QString& object);
    Value EvaluateForm(TermForm* form) {
        if (form->kind == TermForm::Literal) return form->text;
        // A plain name of a variable found where it was last found: its value.
        if (form->plain && !evaluationOverflow_)
            if (const Variable* v = RememberedVariable(form->lookup)) return v->Get();
        // Arithmetic of numbers and variables runs no code: it needs no depth guard.
        if (form->variablesOnly && !evaluationOverflow_)
            if (const ArithmeticNumber value = VariableArithmetic(*form->postfix); value.number)
                return Value::FromNumber(*value.number, value.held);
        return EvaluateGuarded(form);
    }
    Value EvaluateGuarded(TermForm* form);
    // One level of evaluation (its steps by the form's kind), inside EvaluateGuarded.
    Value EvaluateLevel(TermForm* form);
    // What a level of evaluation runs: a term (kTerm), or a call of a procedure, which
    // checks the stack itself with a larger margin, of a term its caller gives (kCall) or
    // holds while the call runs (kHeldCall: an operand of compiled arithmetic).
    enum class GuardKind { kTerm, kCall, kHeldCall };
    // Runs `work` as one level of evaluation: nothing (an empty value, the number 0) when
    // the stack or the nesting ran out, or did before within the outermost evaluation.
    template <GuardKind kKind = GuardKind::kTerm, typename Work>
    auto Guarded(const TermForm* form, Work&& work) -> decltype(work());
    // EvaluateForm for a whole value: an evaluation during which the stack ran low gives
    // nothing, not what the levels that did run made of it.
    Value EvaluateWhole(TermForm* form) {
        const quint64 trips = stackTrips_;
        Value value = EvaluateForm(form);
        if (stackTrips_ != trips) [[unlikely]]
            return Value();
        return value;
    }
    // The number of an array item named with a plain whole-number index, when the item is
    // numeric; nullopt when the term is no such item (evaluation then decides).
    num::MaybeNumber ArrayItemNumber(TermForm& form) {
        if (form.kind != TermForm::Call || form.nameHasNo) return std::nullopt;
        const Variable* array = FindVariable(form.name, form.lookup);
        if (!array) return std::nullopt;
        return ItemNumber(form, *array);
    }
    // The number of the item of `array` that the term's index names (see ArrayItemNumber).
    // An item of an array by a whole-number index (A（I）): a numeric item is its number
    // (numeric items are never decoded), as an append recorded it or read where it stands in
    // the value. Looking the variable and the index up runs no script code.
    num::MaybeNumber ItemNumber(TermForm& form, const Variable& array) {
        const auto n = QuickIndex(form.args, &form.argsLookup);
        if (!n || *n < 1) return std::nullopt;
        if (const num::MaybeNumber* recorded = array.RecordedItemNumber(*n)) [[likely]]
            return *recorded;
        return WrittenItemNumber(array, *n);
    }
    // The number of item n (from 1) of an array as its text has it.
    static num::MaybeNumber WrittenItemNumber(const Variable& array, qint64 n);
    // Whether the stack is nearly used up (keeping `margin` bytes more in reserve): it comes
    // within `margin` bytes of the bounds statements may use, as far from where the
    // interpreter was made either way (it may be made deeper in the stack than it runs).
    bool StackIsLow(size_t margin = 0) const {
        char here = 0;
        const auto at = quintptr(&here);
        return at < stackFloor_ + margin || at + margin > stackCeiling_;
    }
    // Procedure calls and script files stop this much before statements do.
    static constexpr size_t kCallStackMargin = 256u << 10;
    // What a procedure's body changes of the run state while it runs, put back after it.
    struct BodyActivation {
        Kvs& kvs;
        const qint32 line;
        const qint32 program;
        const qint16 mode;
        const int base;
        BodyActivation(Kvs& k, const ProcedureInfo& entry)
            : kvs(k), line(k.CurrentLine), program(k.CurrentProgram), mode(k.Error.Mode),
              base(k.evaluationBase_) {
            kvs.evaluationBase_ = kvs.evaluationDepth_;
            ++kvs.procedureDepth_;
            kvs.CurrentProgram = entry.Num;
        }
        ~BodyActivation() {
            --kvs.procedureDepth_;
            kvs.evaluationBase_ = base;
            kvs.ExitRequested = false;
            if (kvs.procedureDepth_ == 0) kvs.unwinding_ = false;
            if (!kvs.StopRequested) {
                kvs.CurrentLine = line;
                kvs.CurrentProgram = program;
            }
            kvs.Error.Mode = mode;
        }
    };
    // Runs a procedure's body (its caller made its variables): by the steps of `plan` when
    // there is one, else line by line.
    void RunProcedureBody(const ProcedureInfo& entry, quint64 objectId, BodyPlan* plan = nullptr) {
        (void)objectId; // the object "これ" of event procedures comes with the object host
        const BodyActivation activation(*this, entry);
        RunBodyLines(entry.FuncPnt, &entry, plan);
    }
    // Runs a procedure's body by lines over its variables `locals`, the last result starting
    // empty: the table the body left as the procedure's variables.
    const VariableTable* RunOverTable(const ProcedureInfo& entry, VariableTable& locals,
                                      BodyPlan* plan) {
        VariableTable* const callerLocals = ProcedureVariables;
        ProcedureVariables = &locals;
        result_.Set(QString());
        RunProcedureBody(entry, 0, plan);
        const VariableTable* const finished = ProcedureVariables;
        ProcedureVariables = callerLocals;
        return finished;
    }
    // Whether the stack is too low for a call of the procedure: the error is then reported,
    // and the calls running unwind (a function's caller evaluates nothing more until its
    // outermost evaluation ends).
    bool CallStackIsLow(const ProcedureInfo& entry) {
        if (!StackIsLow(kCallStackMargin)) [[likely]]
            return false;
        ReportStackExhausted(entry.CalledName());
        unwinding_ = true;
        if (evaluationDepth_ > 0) evaluationOverflow_ = true;
        return true;
    }
    // Runs the lines of the running procedure's body from line `first` on, telling `plan`
    // (the procedure `entry`'s, if any) what each line that ran came down to.
    void RunBodyLines(qint32 first, const ProcedureInfo* entry = nullptr, BodyPlan* plan = nullptr);

    // ---- Bodies as steps (runtime/body_plan.h)
    // The plan a call runs the body by: made anew for other programs, unless a call runs by
    // it now (null: the call runs the body line by line).
    // (Defined in runtime/body_plan.h.)
    BodyPlan* PlanFor(const ProcedureInfo& entry);
    // Whether a call runs the body by the plan over a frame (not while a host is attached:
    // it lists the procedure's variables, which a table holds).
    bool RunsOverFrame(const BodyPlan* plan) const;
    BodyPlan* RenewPlan(const ProcedureInfo& entry);
    // Works out again the step of a body line that ran, unless it is settled.
    void NoteLineRan(const ProcedureInfo& entry, BodyPlan& plan, qint32 at, const LineRecord& line);
    // Works out what a statement comes down to, once it has run (kUnknown until then).
    void ClassifyStep(BodyStep& step, BodyPlan& plan);
    // Once every step is worked out: whether the body runs over a frame, and how each step
    // reads it.
    void PlanFrame(const ProcedureInfo& entry, BodyPlan& plan);
    bool PlanValue(StepValue& read, TermForm* form, const QString& text,
                   const std::vector<QString>& slots, bool outer);
    bool PlanCall(StepOperand& call, TermForm* form, const std::vector<QString>& slots);
    // Runs a body over a frame whose parameters are set (see runtime/body_plan.h), with the
    // call's state around it; by lines from where the frame became a table, if it did.
    void RunFramed(Frame& frame);
    // Calls a procedure whose body runs over a frame with the arguments a call site cut.
    void CallFramed(const ProcedureInfo& entry, BodyPlan& plan, const BoundArguments& bound);
    // Runs a body over a frame whose parameters `bind(place, index)` binds.
    template <typename Bind>
    void CallOverFrame(const ProcedureInfo& entry, BodyPlan& plan, Bind&& bind);
    void RunFramedSteps(Frame& frame);
    // Runs a return or assignment step (a statement of its own) over the frame.
    void RunFramedStatement(const BodyStep& step, Frame& frame);
    // The value a step reads, as evaluation gives it to a variable (EvaluateWhole, `whole`)
    // or to the last result (EvaluateInto): they differ after the stack ran low.
    Value FramedValue(const StepValue& read, bool whole, Frame& frame);
    // The same of a value that calls nothing, into `out` (a frame's place may be: reading
    // it pushes no frame).
    void FramedValueInto(Value& out, const StepValue& read, bool whole, Frame& frame);
    // Arithmetic a step reads, as evaluation gives it (none: evaluation gives nothing, the
    // stack having run low).
    std::optional<ArithmeticNumber> FramedArithmeticValue(const StepValue& read, Frame& frame);
    // Compiled arithmetic over the frame, as RunArithmetic runs it.
    ArithmeticNumber FramedArithmetic(const StepValue& read, Frame& frame);
    // A call operand over the frame, as KnownCallNumber gives it.
    ArithmeticNumber FramedCall(const StepOperand& call, const PostfixToken& token, Frame& frame);
    // Calls a procedure with the arguments a framed call passes, read from the caller's
    // frame as EvaluateInto gives them to parameters (FramedValue, not `whole`).
    void CallWithArguments(const ProcedureInfo& callee, const std::vector<StepValue>& arguments,
                           Frame& caller);
    // A side of a comparison that is a variable of the frame, as EvaluateNumber reads it.
    double FramedNumber(const Value& value) const;
    // Makes the frame the variable table a call by lines would have made so far.
    void MakeFrameTable(Frame& frame);
    // The frame's variables: pushed for a call, popped (and emptied) after it.
    size_t PushFrame(size_t count) {
        const size_t base = framesTop_;
        framesTop_ += count;
        if (frames_.size() < framesTop_) frames_.resize(framesTop_);
        return base;
    }
    void PopFrame(size_t base) {
        for (size_t i = base; i < framesTop_; ++i)
            frames_[i].Clear();
        framesTop_ = base;
    }
    std::vector<Value> frames_;
    size_t framesTop_ = 0;
    // An argument as EvaluateInto gives it to a parameter, into the frame's place `at`
    // (argument_ is where it is evaluated, unless it is a variable's value).
    void BindArgument(size_t at, const BoundArgument& argument) {
        if (const Variable* v = RememberedPlainName(argument.phrase, &argument.lookup,
                                                    argument.form.get())) [[likely]] {
            frames_[at] = v->Get();
            return;
        }
        // Evaluation may push frames meanwhile: the place is found after it.
        EvaluateIntoSlowly(argument_, argument.phrase, &argument.lookup, argument.form.get());
        frames_[at] = argument_.TakeValue();
    }
    Variable argument_;
    // An operand of compiled arithmetic that is no variable's number (see RunArithmetic).
    ArithmeticNumber TermOperand(const PostfixToken& token);

    NullServices nullServices_;
    Services services_;
    std::unique_ptr<VariableTable> globals_;
    ProcedureTable procedures_;
    // The analyses of texts made while the program runs. Evaluations reach term analyses
    // through plain pointers: the analyses the cache drops while evaluations run are kept
    // (retired) until the outermost evaluation returns, or, in a long one, until no running
    // evaluation uses them.
    TextCache<std::shared_ptr<TextAnalysis>> analyses_{kAnalysisCacheLimit, true};
    // The analyses of the evaluations running now, innermost last.
    std::vector<const TermForm*> activeForms_;
    // Arguments a call site held before it bound another procedure's: a call may still be
    // binding through them. Kept until the outermost evaluation returns (every call that
    // binds through a call site runs within an evaluation).
    std::vector<std::shared_ptr<const BoundArguments>> retiredBindings_;
    std::shared_ptr<const BoundArguments> BindArguments(std::shared_ptr<const ProcedureInfo> found,
                                                        const QString& argumentText,
                                                        LineRecord* commandLine);
    // Procedure variable tables kept for reuse by later calls.
    std::vector<std::unique_ptr<VariableTable>> spareTables_;
    std::unique_ptr<VariableTable> TakeTable() {
        if (spareTables_.empty()) [[unlikely]]
            return std::make_unique<VariableTable>(Scopes, VariableTable::Kind::Procedure);
        std::unique_ptr<VariableTable> table = std::move(spareTables_.back());
        spareTables_.pop_back();
        return table;
    }
    void GiveBackTable(std::unique_ptr<VariableTable> table) {
        table->Clear();
        if (spareTables_.size() < 64) spareTables_.push_back(std::move(table));
    }
    // A group in ［］ outside quotes and brackets: where its "［" is, else -1.
    static qsizetype FindConditionGroup(const QString& text);
    int evaluationDepth_ = 0;
    bool evaluationOverflow_ = false;
    // The evaluation depth at which the running procedure call began.
    int evaluationBase_ = 0;
    // Counts the times the stack ran low: an evaluation during which it did gives nothing.
    quint64 stackTrips_ = 0;
    quint64 stepLimit_ = 0;
    bool CountLimitedStep();
    quint64 steps_ = 0;
    int procedureDepth_ = 0;
    bool unwinding_ = false; // the stack ran low: procedures return to the main flow
    HostEvents* host_ = nullptr;
    // The running statement's text (see RunningStatement). ExecuteLine sets it while the line
    // runs, which keeps the line alive, and puts back the outer one after it: it never
    // names a line that ended.
    const QString* runningStatement_ = nullptr;
    std::vector<bool> stopLines_;
    std::vector<std::unique_ptr<ProgramRecord>> retiredPrograms_;
    int lastProgress_ = -1;
    // A statement's object, verb and argument as plugins and the host take them.
    struct ObjectCommand {
        QString object;
        QString verb;
        QString argument;
    };
    static ObjectCommand CutObjectCommand(const LineRecord& line);
    // Offers the statement to a plugin object, or to the host ("呼び出し元"): true when
    // it was handled.
    bool DispatchToPlugin(LineRecord& line);
    bool DispatchToHost(LineRecord& line);
    Variable result_;
    // The separators an append to a list added (kept for its capacity).
    std::vector<qsizetype> appendedSeparators_;
    // A part of an append: its value and its text, a literal's as its analysis holds it
    // (the analysis of the concatenation keeps those of its parts), a whole number's
    // written once into `digits` (see Value::View).
    struct AppendPiece {
        AppendPiece() {} // leaves the digits unwritten
        Value value;
        char16_t digits[20];
        QStringView text;
    };
    // The parts of an append (kept for its capacity).
    std::vector<AppendPiece> appendParts_;
    // The bounds of the stack that statements may use.
    quintptr stackFloor_ = 0;
    quintptr stackCeiling_ = 0;
};

// Whether a name is unusable: mode 0 procedure names, 1 labels, 2 object names (which may
// not hold "の" either). With a label, an unusable name is reported with it (error 999).
bool ValidateName(Kvs& kvs, const QString& text, int mode, bool allowNumeric, const QString& label);

} // namespace kvs
