// Script procedures: headers, the procedure table, calls with particle or positional
// parameters, event procedures, and the files run or referenced by a script.
#include "runtime/analysis.h"
#include "runtime/body_plan.h"
#include "runtime/kvs.h"
#include "runtime/loader.h"
#include "text/brackets.h"
#include "text/list_values.h"
#include "text/numerics.h"

#include <QFileInfo>

namespace kvs {
namespace {

const QString kHeader = QStringLiteral("手順は　");

using Parameter = ProcedureParameter;

// Parses a parameter list; false when an unmarked ［］ item follows a positional item.
bool ParseParameters(const QString& list, std::vector<Parameter>& out) {
    bool previousPositional = false;
    for (const QString& raw : RawListItems(list)) {
        const QString item = TrimBlanks(raw);
        if (item.isEmpty()) continue;
        Parameter p;
        const qsizetype close = item.indexOf(u'］');
        if (close >= 0) {
            p.Name = TrimBlanks(StripEnclosing(item.left(close + 1), u'［', u'］'));
            p.Particle = TrimBlanks(item.mid(close + 1));
            if (p.Particle.isEmpty() && previousPositional) return false;
        } else {
            p.Name = item;
        }
        previousPositional = p.Particle.isEmpty();
        out.push_back(p);
    }
    return true;
}

} // namespace

const std::shared_ptr<const ProcedureInfo>* ProcedureTable::Lookup(const QString& name) const {
    if (name.isEmpty() || byKey_.empty()) return nullptr;
    const auto it = byKey_.find(name.startsWith(u'!') ? name.mid(1) : name);
    return it == byKey_.end() ? nullptr : &it->second;
}

const ProcedureInfo* ProcedureTable::Find(const QString& name) const {
    const auto* entry = Lookup(name);
    return entry ? entry->get() : nullptr;
}

std::shared_ptr<const ProcedureInfo> ProcedureTable::Share(const QString& name) const {
    const auto* entry = Lookup(name);
    return entry ? *entry : nullptr;
}

void ProcedureTable::Add(ProcedureInfo info) {
    ++version_;
    const QString key = info.Name.startsWith(u'!') ? info.Name.mid(1) : info.Name;
    if (const auto old = byKey_.find(key); old != byKey_.end()) {
        for (qsizetype i = 0; i < order_.size(); ++i) {
            if (FoldedEqual()(order_[i], key)) {
                order_.removeAt(i);
                break;
            }
        }
        byKey_.erase(old); // the new spelling becomes the key
    }
    order_.append(key);
    byKey_.emplace(key, std::make_shared<const ProcedureInfo>(std::move(info)));
}

void ProcedureTable::Clear() {
    byKey_.clear();
    order_.clear();
    ++version_;
}

bool ValidateName(Kvs& kvs, const QString& text, int mode, bool allowNumeric,
                  const QString& label) {
    static const QStringView kForbidden[] = {u"、,。（）［］", u"（）［］", u"の、,。（）［］"};
    const QStringView forbidden = kForbidden[qBound(0, mode, 2)];
    bool invalid = false;
    for (QChar c : text)
        if (forbidden.contains(c)) invalid = true;
    if (!allowNumeric && num::IsNumeric(text)) invalid = true;
    if (invalid && !label.isEmpty())
        kvs.ReportFilledError(msg::kNameHasForbiddenCharacters, kIconWarning, {label, text});
    return invalid;
}

bool Kvs::HasProcedure(const QString& name) const {
    return procedures_.Find(name) != nullptr;
}

void Kvs::RegisterProcedures(ProgramRecord& program, qint32 index) {
    for (size_t i = 0; i < program.Lines.size(); ++i) {
        const QString& text = program.Lines[i].Text;
        if (!text.startsWith(kHeader)) continue;
        QString name = text.mid(kHeader.size());
        QString params;
        const qsizetype open = name.indexOf(u'（');
        if (open >= 0) {
            params = NormaliseSeparators(StripEnclosing(name.mid(open), u'（', u'）'));
            name = name.left(open);
        }
        name = TrimBlanks(name);
        // A bad name is reported at its header's line.
        const qint32 savedLine = CurrentLine;
        const qint32 savedProgram = CurrentProgram;
        CurrentLine = qint32(i);
        CurrentProgram = index;
        const bool invalid = ValidateName(*this, name, 0, false, QStringLiteral("手順名"));
        CurrentLine = savedLine;
        CurrentProgram = savedProgram;
        if (invalid) return;
        ProcedureInfo info;
        info.Name = name;
        info.Value = params;
        info.FuncPnt = qint32(i + 1);
        info.Num = index;
        info.CopyBack = name.startsWith(u'!');
        info.ParametersValid = ParseParameters(params, info.Parameters);
        for (size_t a = 0; a < info.Parameters.size(); ++a) {
            const Parameter& p = info.Parameters[a];
            if (p.Particle.isEmpty())
                info.Positional = true;
            else
                info.Particles.append(p.Particle);
            for (size_t b = 0; b < a; ++b)
                if (FoldedEqual()(info.Parameters[b].Name, p.Name)) info.DistinctNames = false;
        }
        procedures_.Add(std::move(info));
    }
}

void Kvs::RunBodyLines(qint32 first, const ProcedureInfo* entry, BodyPlan* plan) {
    // The plan stays while the lines run, though they may load other programs.
    if (plan) ++plan->running;
    for (qint32 b = first; !StopRequested && !ExitRequested && !unwinding_; ++b) {
        LineRecord* const line = Context.LineAt(CurrentProgram, b);
        if (!line) break;
        if (line->Kind == kProcedureEnd) break;
        // A declaration that makes its names as before is no statement that can fail.
        if (line->Declares() && ProcedureVariables && DeclaredAgain(*line, *ProcedureVariables) &&
            CountStep())
            continue;
        const qint32 at = b;
        b = ExecuteLineAt(*line, b);
        if (plan) NoteLineRan(*entry, *plan, at, *line);
    }
    if (plan) --plan->running;
}

void Kvs::DeclareVariables(LineRecord& line) {
    VariableTable& scope = ProcedureVariables ? *ProcedureVariables : CurrentFileVariables();
    if (!line.NamesCut) {
        for (const QString& raw : SplitList(line.Object, false))
            line.Names.append(TrimBlanks(raw));
        line.NamesCut = true;
    }
    if (DeclaredAgain(line, scope)) [[likely]]
        return;
    const quint64 shape = scope.Shape();
    const auto count = size_t(line.Names.size());
    line.NameShapes.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const QString& name = std::as_const(line.Names)[qsizetype(i)];
        if (name.isEmpty()) continue;
        if (scope.Find(name)) {
            ReportFilledError(msg::kAlreadyDeclared, kIconError, {name});
            line.NameShapes.clear();
            return;
        }
        line.NameShapes[i] = scope.ExtendedShape(scope.Shape(), name);
        scope.Create(name, line.NameShapes[i]);
    }
    line.FreeShape = shape;
}

bool Kvs::CallProcedure(const QString& name, const QString& argumentText, LineRecord* commandLine) {
    return CallProcedure(procedures_.Share(name), argumentText, commandLine);
}

bool Kvs::CallProcedure(const std::shared_ptr<const ProcedureInfo>& found,
                        const QString& argumentText, LineRecord* commandLine,
                        std::shared_ptr<const BoundArguments>* site) {
    if (!found) return false;
    // The procedure stays while the body runs, though the table (or the term that found it)
    // may change meanwhile: the arguments bound for it hold it (a call site's until the
    // outermost evaluation returns), else `held` does.
    const ProcedureInfo& entry = *found;
    std::shared_ptr<const ProcedureInfo> held;
    if (CallStackIsLow(entry)) return true;
    // A call site with its arguments cut for the procedure, whose body runs over a frame:
    // the call below, without the state a call by a table needs.
    if (site && *site && (*site)->procedure == found) [[likely]] {
        if (BodyPlan* const plan = PlanFor(entry); RunsOverFrame(plan)) {
            CallFramed(entry, *plan, **site);
            return true;
        }
    }

    const std::vector<Parameter>& params = entry.Parameters;
    // The arguments as cut for this procedure (held by the call site, else by `made`), and
    // which of them named a variable (the copy-back's targets).
    const BoundArguments* bound = nullptr;
    std::shared_ptr<const BoundArguments> made;
    std::vector<bool> named;
    const bool copyBack = entry.CopyBack;
    if (!entry.Value.isEmpty()) {
        if (!entry.ParametersValid) {
            ReportError(msg::kProcedureParametersInvalid, kIconWarning);
            return true;
        }
        // A call site keeps its arguments cut while it calls the same procedure.
        if (site && *site && (*site)->procedure == found) [[likely]] {
            bound = site->get();
        } else {
            made = BindArguments(found, argumentText, commandLine);
            bound = made.get();
            if (site) {
                if (*site) retiredBindings_.push_back(std::move(*site));
                *site = made;
            }
        }
    }
    if (BodyPlan* const plan = PlanFor(entry); RunsOverFrame(plan)) {
        CallFramed(entry, *plan, *bound);
        return true;
    }
    // Every call has its own procedure variables (parameters and "ここだけの変数").
    std::unique_ptr<VariableTable> locals = TakeTable();
    if (!entry.Value.isEmpty()) {
        if (copyBack) named.assign(params.size(), false);
        const std::vector<quint64>& shapes =
            entry.DistinctNames ? entry.ShapesOfParameters(*locals) : entry.ParameterShapes;
        const size_t count = params.size();
        const size_t given = bound->pieces.size();
        for (size_t i = 0; i < count; ++i) {
            const BoundArgument& argument = i < given ? bound->pieces[i] : kMissingArgument;
            Variable& parameter = entry.DistinctNames ? locals->Create(params[i].Name, shapes[i])
                                                      : locals->FindOrCreate(params[i].Name);
            // Only a plain name can name a variable (the copy-back's target).
            if (EvaluateInto(parameter, argument.phrase, &argument.lookup, argument.form.get()) &&
                copyBack)
                named[i] = true;
        }
    } else if (commandLine ? commandLine->WorkText.contains(kSplitMark) : !argumentText.isEmpty()) {
        ReportError(commandLine ? msg::kCommandTakesNoArguments : msg::kFunctionTakesNoArguments,
                    kIconWarning, entry.CalledName());
        GiveBackTable(std::move(locals));
        return true;
    } else {
        held = found;
    }

    // The plan is found after the arguments ran, which may have loaded other programs.
    const VariableTable* const finished = RunOverTable(entry, *locals, PlanFor(entry));

    if (copyBack && finished) {
        for (size_t i = 0; i < named.size(); ++i) {
            if (!named[i]) continue;
            const QString& target = bound->pieces[i].phrase;
            const Variable* v = finished->Find(params[i].Name);
            if (!v) continue;
            QString value = v->Text();
            if (const qsizetype nul = value.indexOf(QChar(0)); nul >= 0) value.truncate(nul);
            if (value != StripEnclosing(target, u'「', u'」')) AssignVariable(target, value);
        }
    }
    GiveBackTable(std::move(locals));
    return true;
}

std::shared_ptr<const BoundArguments> Kvs::BindArguments(std::shared_ptr<const ProcedureInfo> found,
                                                         const QString& argumentText,
                                                         LineRecord* commandLine) {
    const ProcedureInfo& entry = *found;
    QStringList phrases;
    // Splitting the line again must leave its Verb, which names the procedure when the
    // line calls it again.
    const QString verb = commandLine ? commandLine->Verb : QString();
    if (entry.Positional) {
        QString text = argumentText;
        if (commandLine) {
            static const QStringList kWo{QStringLiteral("を")};
            // The object phrase: the "を" phrase, or what a sentence without it gives
            // (右へ　10).
            GetArguments(*commandLine, kWo);
            text = commandLine->Object;
        }
        for (const QString& piece : SplitPositionalArguments(text))
            phrases.append(TrimBlanks(piece));
    } else if (commandLine) {
        phrases = GetArguments(*commandLine, entry.Particles);
    } else {
        phrases =
            OrderArgumentsByParticles(argumentText, entry.Particles, int(entry.Particles.size()));
    }
    if (commandLine) commandLine->Verb = verb;
    auto bound = std::make_shared<BoundArguments>();
    bound->procedure = std::move(found);
    bound->pieces.reserve(size_t(phrases.size()));
    for (const QString& phrase : std::as_const(phrases))
        bound->pieces.push_back(BoundArgument{phrase, {}, FormOf(phrase)});
    return bound;
}

bool Kvs::RunProcedureEntry(const ProcedureInfo* entry, quint64 objectId) {
    if (!entry) return false;
    const ProcedureInfo copy = *entry;
    VariableTable* const callerLocals = ProcedureVariables;
    VariableTable locals(Scopes, VariableTable::Kind::Procedure);
    ProcedureVariables = &locals;
    RunProcedureBody(copy, objectId);
    ProcedureVariables = callerLocals;
    return true;
}

bool Kvs::RunEventProcedure(const QString& name, quint64 objectId) {
    return RunProcedureEntry(procedures_.Find(name), objectId);
}

void Kvs::ExecuteFile(const QString& text) {
    if (StackIsLow(kCallStackMargin)) {
        ReportStackExhausted();
        return;
    }
    // The main program steps aside while the file runs in its place, then comes back with
    // its procedures registered again (so that its own definitions win). Names may mean
    // other variables meanwhile: lookups remembered before are dropped.
    Scopes.Invalidate();
    std::unique_ptr<ProgramRecord> saved = Context.SetProgram(0, std::make_unique<ProgramRecord>());
    const qint32 savedLine = CurrentLine;
    const qint32 savedProgram = CurrentProgram;
    Run(text, 0, QString(), true);
    ProgramRecord& main = *saved;
    Context.SetProgram(0, std::move(saved));
    Scopes.Invalidate();
    BuildIfTable(main);
    RegisterProcedures(main, 0);
    CurrentLine = savedLine;
    CurrentProgram = savedProgram;
}

void Kvs::ReferenceFile(const QString& path, const QString& text) {
    if (StackIsLow(kCallStackMargin)) {
        ReportStackExhausted();
        return;
    }
    auto record = std::make_unique<ProgramRecord>();
    record->FileName = QFileInfo(path).fileName();
    const qint32 savedLine = CurrentLine;
    const qint32 savedProgram = CurrentProgram;
    record->Lines = LoadProgramText(text, *this);
    ProgramRecord& added = *record;
    const qint32 index = Context.AddProgram(std::move(record));
    BuildIfTable(added);
    RegisterProcedures(added, index);
    RunProgramLines(index);
    CurrentLine = savedLine;
    CurrentProgram = savedProgram;
}

} // namespace kvs
