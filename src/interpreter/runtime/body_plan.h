// A procedure's body as the steps its lines come down to, worked out for the programs as
// they are, each once its line has run (a call by lines tells the plan).
//
// A body whose every step is plain (returns, assignments to plain names, declarations,
// one-line ifs of one numeric comparison) and whose values read nothing but numbers, the
// procedure's own variables and calls of known procedures runs over a frame: its variables
// are values in Kvs::frames_ at fixed places, found without looking a name up. A call from
// such a body passes its arguments as values. Should anything come up that the frame cannot
// answer (a name that is no variable, a call whose name came to mean something else), the
// frame becomes a variable table as a call by lines would have made it, and the body goes
// on line by line from there: nothing a script sees depends on which way a body runs.
#pragma once

#include "runtime/kvs.h"

#include <memory>
#include <vector>

namespace kvs {

struct StepValue;

// How a body that runs over a frame reads one operand of compiled arithmetic.
struct StepOperand {
    enum Kind : quint8 {
        kConstant, // a number (or an operator): the token itself
        kSlot,     // a variable of the frame
        kCall,     // a call of a known procedure
    };
    Kind kind = kConstant;
    qint32 slot = -1;
    // kCall: the term (its token holds it), the procedure and the arguments cut for it when
    // the step was made, and how each parameter's argument reads. The term holds them while
    // the procedure table is as it was then (see BodyPlan::procedures); they are not held
    // here, which would tie a recursive procedure's plan to the procedure itself.
    TermForm* form = nullptr;
    const ProcedureInfo* procedure = nullptr;
    const BoundArguments* bound = nullptr;
    std::vector<StepValue> arguments;
};

// How a body that runs over a frame reads a value text.
struct StepValue {
    enum Kind : quint8 {
        kEvaluated,  // only evaluation can tell: the body cannot run over a frame
        kLiteral,    // the form's text
        kSlot,       // a variable of the frame
        kOuter,      // a plain name outside the procedure (a variable, or the frame ends)
        kArithmetic, // compiled arithmetic of numbers, variables of the frame and calls
    };
    Kind kind = kEvaluated;
    qint32 slot = -1;
    TermForm* form = nullptr; // kLiteral, kOuter, kArithmetic: the text's analysis
    // A text in brackets reads as the text inside them (whose analysis the bracketed
    // text's keeps); its value is then what a whole evaluation gives, the last result's too.
    bool inner = false;
    std::vector<StepOperand> operands; // kArithmetic: one for each token of its postfix
    bool calls = false;                // kArithmetic: an operand is a call
};

// One statement of a body: a line of it, or the then- or else-statement of a one-line if.
struct BodyStep {
    enum Kind : quint8 {
        kUnknown, // not run yet: worked out again once it ran
        kAny,     // any other statement
        kReturn,  // leaves the procedure, with the value of `value` when it has one
        kAssign,  // a plain name takes the value of `value`
        kDeclare, // declares procedure variables
        kIf,      // a one-line if: its comparison, then the then- or else-statement
        kEnd,     // the end of the body
    };
    Kind kind = kUnknown;
    // Whether running the statement again can tell nothing more (see ClassifyStep).
    bool settled = false;
    // Over a frame: whether the statement (or a statement of the if) calls a procedure,
    // which may change the programs (see RunFramedSteps).
    bool calls = false;
    LineRecord* line = nullptr;
    // kReturn and kAssign: the analysis of the value text (the line holds it; null for a
    // return without a value).
    TermForm* value = nullptr;
    // kIf: the parts and comparison of the line's analysis, and the statements of its parts
    // (their indexes in BodyPlan::statements, -1 for a blank part).
    const ParsedIf* parts = nullptr;
    ParsedComparison* comparison = nullptr;
    bool negate = false;
    qint32 then = -1;
    qint32 otherwise = -1;

    // Over a frame: how the value reads, the slot an assignment's target is (-1: a name
    // outside the procedure), the slot each side of the comparison is (-1: a number), and
    // the slots a declaration makes (from `slot`, `count` of them).
    StepValue read;
    qint32 target = -1;
    qint32 left = -1;
    qint32 right = -1;
    qint32 slot = -1;
    qint32 count = 0;
};

// The steps of a body, valid while the programs are the ones it was made for (see
// RunContext::Generation): its lines are then where it found them.
struct BodyPlan {
    quint64 generation = 0;
    // The calls running the body by this plan now: while there are any, it is not replaced;
    // while any runs over its frame, the frame is not worked out again.
    int running = 0;
    int framedRunning = 0;
    std::vector<BodyStep> steps;      // one for each line from the first of the body
    std::vector<BodyStep> statements; // the then- and else-statements of one-line ifs
    // Whether a step was worked out since the plan was last looked over (see PlanFrame),
    // and whether the body runs over a frame, as worked out then; the frame's variables by
    // name (the parameters first, in their order, then the declared names in the order of
    // their declarations).
    bool changed = true;
    bool framed = false;
    // The versions of the procedure and function tables the frame was worked out for: the
    // calls it makes are looked over again once either changed.
    quint64 procedures = ~quint64(0);
    quint64 functions = ~quint64(0);
    std::vector<QString> slots;
    // How many of the slots are the parameters, and how many there are.
    size_t parameters = 0;
    size_t frameSize = 0;
    // Whether the body over a frame is one return of arithmetic that calls nothing.
    bool leaf = false;
};

// The frame of a call that runs over one: the procedure and its plan, where its variables
// start in Kvs::frames_, how many of them exist so far, and the table it became, if it did;
// whether an error was reported (its message may have let other code run meanwhile); the
// version the last result had when the call began (see RunFramed).
struct Frame {
    const ProcedureInfo* entry = nullptr;
    BodyPlan* plan = nullptr;
    size_t base = 0;
    qint32 live = 0;
    bool reported = false;
    quint64 result = 0;
    std::unique_ptr<VariableTable> table;
};

inline BodyPlan* Kvs::PlanFor(const ProcedureInfo& entry) {
    BodyPlan* const plan = entry.Plan.get();
    if (!plan || plan->generation != Context.Generation() || plan->changed ||
        plan->procedures != procedures_.Version() || plan->functions != Functions.Version())
        [[unlikely]]
        return RenewPlan(entry);
    return plan;
}

inline bool Kvs::RunsOverFrame(const BodyPlan* plan) const {
    return plan && plan->framed && !host_;
}

} // namespace kvs
