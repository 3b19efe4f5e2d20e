// One level of evaluation: the guard every evaluation level runs inside (see Kvs::Guarded).
#pragma once

#include "runtime/kvs.h"

namespace kvs {

// How deep evaluation nests within one procedure call (or outside procedures). Each level
// of a bracketed text copies and analyses its inner text, so that nesting without a bound
// would cost time and memory growing with the square of the text. Calls of user functions
// are bounded by the stack only.
inline constexpr int kMaxEvaluationDepth = 400;

template <Kvs::GuardKind kKind, typename Work>
[[gnu::always_inline]] inline auto Kvs::Guarded(const TermForm* form, Work&& work)
    -> decltype(work()) {
    // Evaluation that nests too deeply stops with the out-of-stack-space error; until the
    // outermost evaluation returns, every nested one then gives nothing, so that unwinding
    // costs no more than the nesting did. An evaluation that ran out of stack gives nothing
    // (Evaluate), not what the levels that did run made of it. The stack is checked
    // after procedure calls check it (their recursion ends in its own way) and before
    // statements do (which ends the program).
    if (evaluationOverflow_) return {};
    if ((kKind == GuardKind::kTerm && StackIsLow(kCallStackMargin / 2)) ||
        evaluationDepth_ - evaluationBase_ >= kMaxEvaluationDepth) [[unlikely]] {
        evaluationOverflow_ = true;
        ReportStackExhausted();
        return {};
    }
    // The term's analysis stays while the term runs (a term its caller holds needs not).
    struct DepthGuard {
        Kvs& kvs;
        DepthGuard(Kvs& k, const TermForm* form) : kvs(k) {
            ++kvs.evaluationDepth_;
            if constexpr (kKind != GuardKind::kHeldCall) kvs.activeForms_.push_back(form);
        }
        ~DepthGuard() {
            if constexpr (kKind != GuardKind::kHeldCall) kvs.activeForms_.pop_back();
            if (--kvs.evaluationDepth_ > 0) return;
            kvs.evaluationOverflow_ = false;
            kvs.analyses_.ReleaseRetired();
            if (!kvs.retiredBindings_.empty()) kvs.retiredBindings_.clear();
        }
    } guard(*this, form);
    return work();
}

} // namespace kvs
