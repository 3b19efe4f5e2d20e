// Procedure bodies as steps, and bodies that run over a frame (see body_plan.h).
#include "runtime/body_plan.h"

namespace kvs {
namespace {

// The slot of the frame variable a name names among those made so far, else -1.
qint32 SlotOf(const std::vector<QString>& slots, const QString& name) {
    for (size_t i = slots.size(); i-- > 0;)
        if (FoldedEqual()(slots[i], name)) return qint32(i);
    return -1;
}

// Whether a body may call the procedure over a frame: it takes distinct parameters, and
// gives none back.
bool FrameCallable(const ProcedureInfo& entry) {
    return !entry.Value.isEmpty() && entry.ParametersValid && entry.DistinctNames &&
           !entry.CopyBack && !entry.Parameters.empty();
}

} // namespace

BodyPlan* Kvs::RenewPlan(const ProcedureInfo& entry) {
    BodyPlan* plan = entry.Plan.get();
    if (plan && plan->generation == Context.Generation()) {
        // Steps were worked out since, or the tables changed: look the body over again
        // (not while a call runs over its frame, whose calls then check themselves).
        if (plan->framedRunning > 0) return plan;
        plan->changed = false;
        PlanFrame(entry, *plan);
        return plan;
    }
    if (plan && plan->running > 0) return nullptr;
    auto made = std::make_shared<BodyPlan>();
    made->generation = Context.Generation();
    ProgramRecord* const program = Context.ProgramAt(entry.Num);
    for (qint32 b = entry.FuncPnt;; ++b) {
        LineRecord* const line = program ? program->LineAt(b) : nullptr;
        BodyStep step;
        if (!line || line->Kind == kProcedureEnd) {
            step.kind = BodyStep::kEnd;
            made->steps.push_back(std::move(step));
            break;
        }
        step.line = line;
        if (line->Kind == kIfLine) {
            // Places for the statements of the parts, filled when they have run.
            step.then = qint32(made->statements.size());
            step.otherwise = step.then + 1;
            made->statements.resize(made->statements.size() + 2);
        }
        ClassifyStep(step, *made);
        made->steps.push_back(std::move(step));
    }
    made->changed = false;
    PlanFrame(entry, *made);
    entry.Plan = std::move(made);
    return entry.Plan.get();
}

void Kvs::ClassifyStep(BodyStep& step, BodyPlan& plan) {
    LineRecord* const line = step.line;
    if (!line) return; // a part's statement not made yet
    const BodyStep::Kind before = step.kind;
    // What a line comes down to is known once it ran: the handler found it then, and the
    // value texts of returns, assignments and if lines never change after.
    if (line->Text.isEmpty()) {
        step.kind = BodyStep::kAny;
    } else if (line->Declares()) {
        step.kind = line->NamesCut ? BodyStep::kDeclare : BodyStep::kUnknown;
    } else if (line->Lean == kLeanReturn && line->Kind == kCommandLine) {
        step.kind = BodyStep::kReturn;
        step.value = line->LeanValue.isEmpty() ? nullptr : LineForm(*line, line->LeanValue);
    } else if (line->AppendForm == 2 && line->Kind == kVariableAssignment) {
        step.kind = BodyStep::kAssign;
        step.value = LineForm(*line, line->Object);
    } else if (line->Kind == kIfLine && step.then >= 0) {
        // An if line that ran has its parts; a one-line if of one comparison is a step.
        const bool ran = line->Analysis && line->Analysis->ifParts;
        const ParsedIf* const parts = ran ? line->Analysis->ifParts.get() : nullptr;
        if (!ran) {
            step.kind = BodyStep::kUnknown;
        } else if (parts->hasNara && parts->oneLine && !parts->grouped && parts->comparison &&
                   line->AnalysedText.constData() == line->Object.constData()) {
            step.kind = BodyStep::kIf;
            step.parts = parts;
            step.comparison = parts->comparison.get();
            step.negate = parts->negate;
            BodyStep& then = plan.statements[size_t(step.then)];
            BodyStep& otherwise = plan.statements[size_t(step.otherwise)];
            then.line = parts->thenLine.get();
            otherwise.line = parts->elseLine.get();
            ClassifyStep(then, plan);
            ClassifyStep(otherwise, plan);
            // A statement of a one-line if is no declaration or if of its own here.
            for (BodyStep* part : {&then, &otherwise})
                if (part->kind == BodyStep::kDeclare || part->kind == BodyStep::kIf)
                    part->kind = BodyStep::kAny;
        } else {
            step.kind = BodyStep::kAny;
        }
    } else if ((line->Kind == kCommandLine && !line->DispatchDone) ||
               (line->Kind == kVariableAssignment && line->AppendForm < 0) ||
               (line->Kind == kSettingAssignment && !line->DispatchDone)) {
        step.kind = BodyStep::kUnknown;
    } else {
        step.kind = BodyStep::kAny;
    }
    // Settled once nothing in it is left to learn: an if with statements that have not run
    // yet is worked out again after it ran.
    step.settled = step.kind != BodyStep::kUnknown;
    if (step.kind == BodyStep::kIf)
        for (const qint32 part : {step.then, step.otherwise})
            if (plan.statements[size_t(part)].kind == BodyStep::kUnknown &&
                !(part == step.then ? step.parts->thenBlank : step.parts->elseBlank))
                step.settled = false;
    if (step.kind != before) plan.changed = true;
}

void Kvs::NoteLineRan(const ProcedureInfo& entry, BodyPlan& plan, qint32 at,
                      const LineRecord& line) {
    // The plan's line at that index, as long as the programs are the ones it was made for.
    const auto i = size_t(at - entry.FuncPnt);
    if (plan.generation != Context.Generation() || CurrentProgram != entry.Num ||
        at < entry.FuncPnt || i >= plan.steps.size() || plan.steps[i].line != &line)
        return;
    if (!plan.steps[i].settled) ClassifyStep(plan.steps[i], plan);
}

// ---- Bodies over a frame

bool Kvs::PlanValue(StepValue& read, TermForm* form, const QString& text,
                    const std::vector<QString>& slots, bool outer) {
    read = StepValue();
    // A text in brackets: the text inside them, as its evaluation evaluates it (the
    // bracketed text's analysis keeps that of the inner text from now on).
    for (int level = 0; form && form->kind == TermForm::Inner && level < 4; ++level) {
        if (form->partForms.empty()) form->partForms.push_back(FormOf(form->text));
        form = form->partForms.front().get();
        read.inner = true;
    }
    read.form = form;
    if (!form) return false;
    const QString& whole = read.inner ? form->text : text;
    if (form->kind == TermForm::Literal) {
        read.kind = StepValue::kLiteral;
        return true;
    }
    if (form->plain && form->name.size() == whole.size()) {
        read.slot = SlotOf(slots, form->name);
        read.kind = read.slot >= 0 ? StepValue::kSlot : StepValue::kOuter;
        return read.slot >= 0 || outer;
    }
    if (form->kind != TermForm::Arithmetic || !form->postfix) return false;
    for (const PostfixToken& token : *form->postfix) {
        StepOperand operand;
        if (token.kind == PostfixToken::Name) {
            // Only the frame's variables: any other name may need evaluation.
            operand.kind = StepOperand::kSlot;
            operand.slot = SlotOf(slots, token.text);
            if (operand.slot < 0) return false;
        } else if (token.kind == PostfixToken::Text) {
            if (!PlanCall(operand, token.form.get(), slots)) return false;
            read.calls = true;
        }
        read.operands.push_back(std::move(operand));
    }
    read.kind = StepValue::kArithmetic;
    return true;
}

bool Kvs::PlanCall(StepOperand& call, TermForm* form, const std::vector<QString>& slots) {
    // A call of the procedure the term found, whose name names none of the frame's
    // variables, with the arguments cut for it.
    if (!form || form->kind != TermForm::Call || form->nameHasNo || !CallsKnownProcedure(*form) ||
        SlotOf(slots, form->name) >= 0 || !form->bound || form->bound->procedure != form->procedure)
        return false;
    const ProcedureInfo& callee = *form->procedure;
    if (!FrameCallable(callee)) return false;
    call.kind = StepOperand::kCall;
    call.form = form;
    call.procedure = form->procedure.get();
    call.bound = form->bound.get();
    const std::vector<BoundArgument>& pieces = form->bound->pieces;
    for (size_t i = 0; i < callee.Parameters.size(); ++i) {
        StepValue argument;
        if (i < pieces.size()) {
            // Arguments that run no code: numbers and the frame's variables.
            if (!PlanValue(argument, pieces[i].form.get(), pieces[i].phrase, slots, false) ||
                argument.calls)
                return false;
        } else {
            argument.kind = StepValue::kLiteral; // a missing argument is empty
        }
        call.arguments.push_back(std::move(argument));
    }
    return true;
}

void Kvs::PlanFrame(const ProcedureInfo& entry, BodyPlan& plan) {
    plan.framed = false;
    plan.slots.clear();
    plan.parameters = plan.frameSize = 0;
    plan.leaf = false;
    plan.procedures = procedures_.Version();
    plan.functions = Functions.Version();
    if (!FrameCallable(entry)) return;
    std::vector<QString> slots;
    for (const ProcedureParameter& p : entry.Parameters)
        slots.push_back(p.Name);
    const auto statement = [&](BodyStep& step, bool outer) {
        step.calls = false;
        if (step.kind == BodyStep::kReturn) {
            if (!step.value) return true;
            if (!PlanValue(step.read, step.value, step.line->LeanValue, slots, outer)) return false;
        } else if (step.kind != BodyStep::kAssign ||
                   !PlanValue(step.read, step.value, step.line->Object, slots, outer)) {
            return false;
        } else {
            step.target = SlotOf(slots, step.line->Verb);
        }
        step.calls = step.read.calls;
        return true;
    };
    for (BodyStep& step : plan.steps) {
        switch (step.kind) {
        case BodyStep::kEnd:
            plan.parameters = entry.Parameters.size();
            plan.frameSize = slots.size();
            plan.slots = std::move(slots);
            plan.framed = true;
            plan.leaf = plan.steps.front().kind == BodyStep::kReturn &&
                        plan.steps.front().read.kind == StepValue::kArithmetic &&
                        !plan.steps.front().read.calls;
            return;
        case BodyStep::kDeclare:
            step.slot = qint32(slots.size());
            for (const QString& name : std::as_const(step.line->Names)) {
                if (name.isEmpty()) continue;
                if (SlotOf(slots, name) >= 0) return; // the declaration fails: by lines
                slots.push_back(name);
            }
            step.count = qint32(slots.size()) - step.slot;
            break;
        case BodyStep::kReturn:
        case BodyStep::kAssign:
            if (!statement(step, true)) return;
            break;
        case BodyStep::kIf: {
            const ParsedComparison& parsed = *step.comparison;
            if (!parsed.valid || !parsed.numeric || !parsed.constants) return;
            step.left = parsed.leftConstant ? -1 : SlotOf(slots, parsed.left);
            step.right = parsed.rightConstant ? -1 : SlotOf(slots, parsed.right);
            if ((!parsed.leftConstant && step.left < 0) ||
                (!parsed.rightConstant && step.right < 0))
                return;
            const ParsedIf& parts = *step.parts;
            BodyStep& then = plan.statements[size_t(step.then)];
            BodyStep& otherwise = plan.statements[size_t(step.otherwise)];
            if (!parts.thenBlank && !statement(then, false)) return;
            if (!parts.elseBlank && !statement(otherwise, false)) return;
            step.calls = (!parts.thenBlank && then.calls) || (!parts.elseBlank && otherwise.calls);
            break;
        }
        default:
            return;
        }
    }
}

} // namespace kvs
