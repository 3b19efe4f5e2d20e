// The records of a loaded program: one LineRecord per physical line, one ProgramRecord per
// loaded text, and the RunContext handed to every command handler.
#pragma once

#include "model/entry_table.h"
#include "model/variables.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kvs {

class Kvs;
struct LineRecord;
class RunContext;
struct TextAnalysis;

// A command handler: the current line and the run context.
using CommandHandler = void (*)(LineRecord&, RunContext&);
using CommandEntry = xxCmdData<CommandHandler>;
using CommandTable = EntryTable<CommandHandler>;
// Setting handlers have the command handler's shape.
using SettingTable = EntryTable<CommandHandler>;

enum LineKind : int {
    kCommandLine = 0,
    kVariableAssignment = 1,
    kSettingAssignment = 2,
    kPropertyAssignment = 3,
    kIfLine = 4,
    kMultiStatement = 5,
    kProcedureHeader = 6,
    kProcedureEnd = 7,
    kLabelLine = 8,
    kProcedureCallWhole = 9, // the whole Text names a script procedure
    kProcedureCallVerb = 10, // the Verb names a script procedure
};

// The plain steps a line may come down to (LineRecord::Lean).
enum LeanStep : qint8 {
    kLeanNone = 0,
    kLeanReturn = 1,  // leaves the procedure, giving back LeanValue's value when there is one
    kLeanDeclare = 2, // declares the procedure's (or file's) variables the line names
};

struct LineRecord {
    int Kind = kCommandLine;
    // The command or setting entry found for this line; null until the first execution
    // looked the verb up, cached from then on.
    const CommandEntry* Handler = nullptr;
    QString Text;
    QString WorkText;
    QStringList Arguments;
    QString Verb;
    QString Object;
    QString Target;
    QString Means;

    // What the interpreter worked out from the line's value text (an assignment's value, an
    // if line's object, the value a command gives), and that text; made when the line
    // first runs.
    std::shared_ptr<TextAnalysis> Analysis;
    QString AnalysedText;
    // The same for an assignment's target text (the Verb of an assignment line).
    std::shared_ptr<TextAnalysis> TargetAnalysis;
    QString TargetText;
    // Caches of the analyser; not part of the line's meaning.
    qint8 LoopRole = -1;       // loop start, end or leave line (control flow), -1 unknown
    bool DispatchDone = false; // the first dispatch (lookup and split) happened
    QStringList LastSplitList; // the particle list of the last split
    // WorkText as that split left it. Holding it keeps the characters from being changed in
    // place: a handler that edits WorkText gets a buffer of its own, which the next split
    // tells apart by its address.
    QString LastSplitWork;
    QStringList LastSplitPieces;    // the phrases and particles of the last split
    VariableLookupCache Lookups[2]; // variables the line's handler names
    // The names a declaration line declares, cut once, and the shape of a variable table
    // (see VariableTable::Shape) in which they were all declared without a clash.
    bool NamesCut = false;
    QStringList Names;
    quint64 FreeShape = 0;
    // The shapes the declared names made of a table of FreeShape, one per name.
    std::vector<quint64> NameShapes;
    // "AはA＆X" with a constant X: the text X appends, analysed once (-1 not yet, 0 no,
    // 1 yes, 2 no and the target is a plain name).
    qint8 AppendForm = -1;
    // What the line's handler found running the line comes down to, when that is one plain
    // step that the interpreter then takes itself, without the dispatch (kLeanNone: none).
    // Set by the handler when it first runs; the line's text and handler do not change, so
    // neither does the step.
    qint8 Lean = 0;
    // Whether the line comes down to declaring variables (ここだけの変数).
    bool Declares() const { return Lean == kLeanDeclare && Kind == kSettingAssignment; }
    QString LeanValue; // kLeanReturn: the value text given back, or empty for none
    QString AppendText;
    std::vector<qsizetype> AppendSeparators;
};

struct ProgramRecord {
    std::vector<LineRecord> Lines;
    // The line at an index, or null past either end (found without dividing by the size of
    // a line).
    LineRecord* LineAt(qint32 index) {
        const auto bytes = size_t(reinterpret_cast<const char*>(std::to_address(Lines.end())) -
                                  reinterpret_cast<const char*>(Lines.data()));
        return index >= 0 && size_t(index) * sizeof(LineRecord) < bytes ? Lines.data() + index
                                                                        : nullptr;
    }
    std::vector<qint16> IfDepth;
    std::vector<bool> InIfBlock;
    std::unique_ptr<VariableTable> FileVariables; // created on first declaration
    QString FileName;                             // the file the text came from
};

class RunContext {
public:
    Kvs* Owner = nullptr;
    // The programs: element 0 is the main program. Held by pointer so that records stay in
    // place while further programs are loaded.
    const std::vector<std::unique_ptr<ProgramRecord>>& Programs() const { return programs_; }
    // Puts a program at an index (0 or an index in use) and gives back the one it replaces.
    std::unique_ptr<ProgramRecord> SetProgram(size_t index,
                                              std::unique_ptr<ProgramRecord> program) {
        ++generation_;
        if (index >= programs_.size()) programs_.resize(index + 1);
        std::swap(programs_[index], program);
        return program;
    }
    // Adds a further program; its index.
    qint32 AddProgram(std::unique_ptr<ProgramRecord> program) {
        ++generation_;
        programs_.push_back(std::move(program));
        return qint32(programs_.size() - 1);
    }
    void ClearPrograms() {
        ++generation_;
        programs_.clear();
    }
    // Advances whenever a program comes, goes or is put in another's place: a line found
    // at an index before stays the line at that index while it is the same.
    quint64 Generation() const { return generation_; }
    // The program at an index, or null when there is none.
    ProgramRecord* ProgramAt(qint32 index) const {
        return size_t(index) < programs_.size() ? programs_[size_t(index)].get() : nullptr;
    }
    // The line at an index of a program, or null when there is none.
    LineRecord* LineAt(qint32 program, qint32 index) const {
        ProgramRecord* const record = ProgramAt(program);
        return record ? record->LineAt(index) : nullptr;
    }

private:
    std::vector<std::unique_ptr<ProgramRecord>> programs_;
    quint64 generation_ = 0;
};

} // namespace kvs
