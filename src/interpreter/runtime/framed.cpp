// Bodies that run over a frame (see body_plan.h): each step does what running its line
// would do, reading the procedure's variables from their places in the frame.
#include "runtime/arithmetic.h"
#include "runtime/body_plan.h"
#include "runtime/guarded.h"

namespace kvs {

[[gnu::always_inline]] inline ArithmeticNumber Kvs::FramedArithmetic(const StepValue& read,
                                                                     Frame& frame) {
    const Postfix& postfix = *read.form->postfix;
    const PostfixToken* const first = postfix.data();
    return RunPostfix(
        postfix, [&](const PostfixToken& token) __attribute__((always_inline))->ArithmeticNumber {
            // Once the frame became a table, the rest reads as compiled arithmetic reads it.
            if (frame.table) [[unlikely]]
                return TermOperand(token);
            const StepOperand& operand = read.operands[size_t(&token - first)];
            if (operand.kind == StepOperand::kSlot)
                return OperandNumber(frames_[frame.base + size_t(operand.slot)]);
            return FramedCall(operand, token, frame);
        });
}

[[gnu::always_inline]] inline void Kvs::FramedValueInto(Value& out, const StepValue& read,
                                                        bool whole, Frame& frame) {
    whole = whole || read.inner;
    switch (read.kind) {
    case StepValue::kLiteral:
        if (read.form)
            out.SetText(read.form->text);
        else
            out.Clear();
        return;
    case StepValue::kSlot:
        if (whole && evaluationOverflow_)
            out.Clear();
        else
            out = frames_[frame.base + size_t(read.slot)];
        return;
    case StepValue::kOuter: {
        const Variable* v = whole && evaluationOverflow_
                                ? nullptr
                                : FindVariable(read.form->name, read.form->lookup);
        if (v)
            out = v->Get();
        else
            out.Clear();
        return;
    }
    default:
        break;
    }
    if (evaluationOverflow_) {
        out.Clear();
        return;
    }
    const ArithmeticNumber n = FramedArithmetic(read, frame);
    out.SetNumber(*n.number, n.held);
}

[[gnu::always_inline]] inline std::optional<ArithmeticNumber>
Kvs::FramedArithmeticValue(const StepValue& read, Frame& frame) {
    if (!read.calls) {
        if (evaluationOverflow_) return std::nullopt;
        return FramedArithmetic(read, frame);
    }
    // Arithmetic with calls is one level of evaluation, as EvaluateWhole runs it.
    const quint64 trips = stackTrips_;
    const std::optional<ArithmeticNumber> n = Guarded(
        read.form, [&]() __attribute__((always_inline)) {
            return std::optional<ArithmeticNumber>(FramedArithmetic(read, frame));
        });
    if (stackTrips_ != trips) [[unlikely]]
        return std::nullopt;
    return n;
}

[[gnu::always_inline]] inline Value Kvs::FramedValue(const StepValue& read, bool whole,
                                                     Frame& frame) {
    Value value;
    if (read.kind != StepValue::kArithmetic) {
        FramedValueInto(value, read, whole, frame);
    } else if (const auto n = FramedArithmeticValue(read, frame)) {
        value.SetNumber(*n->number, n->held);
    }
    return value;
}

[[gnu::always_inline]] inline void Kvs::RunFramedStatement(const BodyStep& step, Frame& frame) {
    if (!CountStep()) return;
    LineRecord& line = *step.line;
    const QString* const outer = runningStatement_;
    runningStatement_ = &line.Text;
    try {
        if (step.kind == BodyStep::kReturn) {
            // Arithmetic gives its number straight to the last result.
            if (step.read.kind == StepValue::kArithmetic) {
                if (const auto n = FramedArithmeticValue(step.read, frame))
                    result_.SetNumber(*n->number, n->held);
                else
                    result_.Set(QString());
            } else if (step.read.kind == StepValue::kSlot && !step.read.inner) {
                result_.Set(frames_[frame.base + size_t(step.read.slot)]);
            } else if (step.value) {
                result_.Set(FramedValue(step.read, false, frame));
            }
            ExitRequested = true;
        } else {
            Value value = FramedValue(step.read, true, frame);
            // The frame may have become a table meanwhile: the name is then found there.
            if (step.target >= 0 && !frame.table)
                frames_[frame.base + size_t(step.target)] = std::move(value);
            else if (Variable* var = FindVariable(line.Verb, line.Lookups[0]))
                var->Set(std::move(value));
            else
                AssignVariable(line.Verb, std::move(value));
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        frame.reported = true;
    }
    runningStatement_ = outer;
}

[[gnu::always_inline]] inline double Kvs::FramedNumber(const Value& value) const {
    // As EvaluateNumber reads a variable: its number, else its text's leading number (that
    // of nothing after the stack ran low).
    if (const auto held = value.HeldNumber()) [[likely]]
        return *held;
    if (const auto n = num::ParseNumber(value.Text())) return *n;
    return num::ToNumber(evaluationOverflow_ ? QString() : value.Text());
}

void Kvs::RunFramedSteps(Frame& frame) {
    const ProcedureInfo& entry = *frame.entry;
    BodyPlan& plan = *frame.plan;
    const qint32 first = entry.FuncPnt;
    qint32 resume = -1;
    // Only code that runs meanwhile (a call, or what an error's message lets run) can change
    // the programs or which one runs: they are looked at before the first step and after
    // each step that may have run code.
    bool look = true;
    for (size_t i = 0; !StopRequested && !ExitRequested && !unwinding_; ++i) {
        const qint32 b = first + qint32(i);
        // Other programs, or another program running: by lines, as the lines are now.
        if ((look || frame.reported) &&
            (plan.generation != Context.Generation() || CurrentProgram != entry.Num)) [[unlikely]] {
            MakeFrameTable(frame);
            resume = b;
            break;
        }
        const BodyStep& step = plan.steps[i];
        look = step.calls;
        CurrentLine = b;
        switch (step.kind) {
        case BodyStep::kDeclare:
            // The names come as empty variables: a frame's places start empty, and a body
            // over a frame declares each name once.
            if (CountStep()) frame.live = step.slot + step.count;
            continue;
        case BodyStep::kIf: {
            if (!CountStep()) continue;
            const QString* const outer = runningStatement_;
            runningStatement_ = &step.line->Text;
            const ParsedComparison& parsed = *step.comparison;
            const double x = step.left >= 0 ? FramedNumber(frames_[frame.base + size_t(step.left)])
                                            : *parsed.leftConstant;
            const double y = step.right >= 0
                                 ? FramedNumber(frames_[frame.base + size_t(step.right)])
                                 : *parsed.rightConstant;
            const bool result = CompareNumbers(parsed.code, x, y) != step.negate;
            if (!(result ? step.parts->thenBlank : step.parts->elseBlank))
                RunFramedStatement(plan.statements[size_t(result ? step.then : step.otherwise)],
                                   frame);
            runningStatement_ = outer;
            break;
        }
        case BodyStep::kReturn:
        case BodyStep::kAssign:
            // A name outside the procedure that is no variable needs evaluation: by lines
            // from here.
            if (step.read.kind == StepValue::kOuter &&
                !FindVariable(step.read.form->name, step.read.form->lookup)) [[unlikely]] {
                MakeFrameTable(frame);
                resume = b;
                break;
            }
            RunFramedStatement(step, frame);
            break;
        default: // the end
            break;
        }
        if (step.kind == BodyStep::kEnd || resume >= 0) break;
        if (frame.table) [[unlikely]] {
            resume = b + 1;
            break;
        }
    }
    if (resume >= 0) RunBodyLines(resume);
}

[[gnu::always_inline]] inline void Kvs::RunFramed(Frame& frame) {
    // A body that is one return of arithmetic calling nothing: nothing it does can be seen
    // but its number, which it gives straight away unless something stops the body first
    // or the number is no held one (it then runs as any body does).
    const BodyPlan& plan = *frame.plan;
    if (plan.leaf && stepLimit_ == 0 && !StopRequested && !ExitRequested && !unwinding_ &&
        !evaluationOverflow_ && plan.generation == Context.Generation()) {
        const ArithmeticNumber n = FramedArithmetic(plan.steps.front().read, frame);
        if (n.number && n.held) {
            result_.SetNumber(*n.number, true);
            return;
        }
    }
    // The frame holds the procedure's variables: no table does.
    VariableTable* const callerLocals = ProcedureVariables;
    ProcedureVariables = nullptr;
    // The last result starts empty: it is made so once it could be read (at the end, or
    // when the frame becomes a table), unless something set it before.
    frame.result = result_.Version;
    {
        const BodyActivation activation(*this, *frame.entry);
        RunFramedSteps(frame);
    }
    if (result_.Version == frame.result) result_.Set(QString());
    ProcedureVariables = callerLocals;
    if (frame.table) GiveBackTable(std::move(frame.table));
}

template <typename Bind>
[[gnu::always_inline]] inline void Kvs::CallOverFrame(const ProcedureInfo& entry, BodyPlan& plan,
                                                      Bind&& bind) {
    // The plan stays while the arguments are bound and the body runs, though they may load
    // other programs.
    ++plan.running;
    ++plan.framedRunning;
    Frame frame;
    frame.entry = &entry;
    frame.plan = &plan;
    frame.base = PushFrame(plan.frameSize);
    const size_t count = plan.parameters;
    frame.live = qint32(count);
    for (size_t i = 0; i < count; ++i)
        bind(frame.base + i, i);
    RunFramed(frame);
    PopFrame(frame.base);
    --plan.framedRunning;
    --plan.running;
}

void Kvs::CallFramed(const ProcedureInfo& entry, BodyPlan& plan, const BoundArguments& bound) {
    // The arguments, evaluated as for a table, become the frame's first variables.
    const size_t given = bound.pieces.size();
    CallOverFrame(
        entry, plan, [&](size_t at, size_t i) __attribute__((always_inline)) {
            BindArgument(at, i < given ? bound.pieces[i] : kMissingArgument);
        });
}

ArithmeticNumber Kvs::FramedCall(const StepOperand& call, const PostfixToken& token, Frame& frame) {
    TermForm& form = *call.form;
    // While the tables are as they were when the frame was worked out, the term still calls
    // the procedure with the arguments it was cut for then, unless its name came to name a
    // variable. Else the call is evaluated as any is, over a table.
    if (frame.plan->procedures != procedures_.Version() ||
        frame.plan->functions != Functions.Version() || FindVariable(form.name, form.lookup))
        [[unlikely]] {
        MakeFrameTable(frame);
        return TermOperand(token);
    }
    // As KnownCallNumber's level of evaluation: within the step's one (FramedArithmeticValue), it
    // can neither reach the nesting limit nor be the outermost, so only a stack that ran
    // low before tells.
    if (evaluationOverflow_) return {0.0, true}; // nothing is 0
    CallWithArguments(*call.procedure, call.arguments, frame);
    const ArithmeticNumber n = OperandNumber(result_.Get());
    return n.number ? n : ArithmeticNumber{0.0, true};
}

void Kvs::CallWithArguments(const ProcedureInfo& callee, const std::vector<StepValue>& arguments,
                            Frame& caller) {
    if (CallStackIsLow(callee)) return;
    BodyPlan* const plan = PlanFor(callee);
    const std::vector<ProcedureParameter>& params = callee.Parameters;
    if (RunsOverFrame(plan)) {
        // The arguments call nothing (see PlanCall): no frame is pushed while they are read.
        CallOverFrame(
            callee, *plan, [&](size_t at, size_t i) __attribute__((always_inline)) {
                FramedValueInto(frames_[at], arguments[i], false, caller);
            });
        return;
    }
    // A body by lines: its parameters in a table, as a call by lines makes them.
    std::unique_ptr<VariableTable> locals = TakeTable();
    const std::vector<quint64>& shapes = callee.ShapesOfParameters(*locals);
    for (size_t i = 0; i < params.size(); ++i)
        locals->Create(params[i].Name, shapes[i]).Set(FramedValue(arguments[i], false, caller));
    RunOverTable(callee, *locals, plan);
    GiveBackTable(std::move(locals));
}

void Kvs::MakeFrameTable(Frame& frame) {
    if (frame.table) return;
    if (result_.Version == frame.result) result_.Set(QString());
    const ProcedureInfo& entry = *frame.entry;
    std::unique_ptr<VariableTable> table = TakeTable();
    const std::vector<quint64>& shapes = entry.ShapesOfParameters(*table);
    quint64 shape = 0;
    for (qint32 i = 0; i < frame.live; ++i) {
        const auto at = size_t(i);
        const QString& name = frame.plan->slots[at];
        shape = at < shapes.size() ? shapes[at] : table->ExtendedShape(shape, name);
        table->Create(name, shape).Set(std::move(frames_[frame.base + at]));
    }
    ProcedureVariables = table.get();
    frame.table = std::move(table);
}

} // namespace kvs
