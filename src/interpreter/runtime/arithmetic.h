// Arithmetic on numbers as the language does it: the operators, rounding, and running
// compiled arithmetic (see Postfix) whatever gives its operands.
#pragma once

#include "model/variables.h"
#include "runtime/kvs.h"
#include "text/numerics.h"

#include <cmath>
#include <vector>

namespace kvs {

// One arithmetic step; a failing step leaves the left operand.
inline double ApplyOperator(int code, double a, double b) {
    double r = a;
    switch (code) {
    case 1:
        r = a + b;
        break;
    case 2:
        r = a - b;
        break;
    case 3:
        r = a * b;
        break;
    case 4:
        if (b == 0) return a;
        r = a / b;
        break;
    case 5:
        r = std::pow(a, b);
        break;
    case 6:
    case 7: {
        const auto x = num::ToInt32(a);
        const auto y = num::ToInt32(b);
        if (!x || !y || *y == 0) return a;
        if (*y == -1) return code == 6 ? 0.0 : (*x == INT32_MIN ? a : -double(*x));
        if (code == 6) return double(*x % *y);
        return double(*x / *y);
    }
    default:
        return a;
    }
    return std::isfinite(r) ? r : a;
}

// A value as an operand of arithmetic: a held number as it is, a numeric text by its value,
// any other text as 0.
[[gnu::always_inline]] inline ArithmeticNumber OperandNumber(const Value& value) {
    if (const auto held = value.HeldNumber()) return {*held, true};
    const auto n = num::ParseNumber(value.Text());
    return {n ? *n : 0.0, false};
}

// A variable's value as an operand of arithmetic (see OperandNumber).
[[gnu::always_inline]] inline ArithmeticNumber OperandNumber(const Variable& v) {
    if (const auto held = v.HeldNumber()) return {*held, true};
    const auto n = v.Number();
    return {n ? *n : 0.0, false};
}

// Rounds to 15 decimal places.
inline double RoundResult(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 1e3) return v;
    // A whole number has nothing to round.
    if (v == double(qint64(v))) return v;
    const double scaled = v * 1e15;
    const double rounded = std::nearbyint(scaled) / 1e15;
    return std::isfinite(rounded) ? rounded : v;
}

// One arithmetic step. Two held whole numbers added, subtracted or multiplied give the same
// number ApplyOperator gives, a whole one below 10^30 in size: it is held again when in
// range (and no negative zero, which only a product of held numbers can be).
[[gnu::always_inline]] inline ArithmeticNumber Combine(int code, ArithmeticNumber a,
                                                       ArithmeticNumber b) {
    if (a.held && b.held && code <= 3) [[likely]] {
        const double x = *a.number;
        const double y = *b.number;
        if (code == 3) {
            const double r = x * y;
            return {r, r > -1e15 && r < 1e15 && (r != 0 || !std::signbit(r))};
        }
        const double r = code == 1 ? x + y : x - y;
        return {r, r > -1e15 && r < 1e15};
    }
    return {ApplyOperator(code, *a.number, *b.number), false};
}

// The result of a run: rounded unless held.
[[gnu::always_inline]] inline ArithmeticNumber Rounded(ArithmeticNumber n) {
    if (n.held) return n;
    return {RoundResult(*n.number), false};
}

// Runs compiled arithmetic; `operand` gives the value of a name or a term, or no number,
// which ends the run with no number.
template <typename Operand>
[[gnu::always_inline]] inline ArithmeticNumber RunPostfix(const Postfix& postfix,
                                                          Operand&& operand) {
    const auto value = [&operand](const PostfixToken& token) __attribute__((always_inline))
                           ->ArithmeticNumber {
        if (token.kind == PostfixToken::Number) return {token.number, token.held};
        return operand(token);
    };
    // One operator between two operands (N－1, 甲＋乙): no stack.
    if (postfix.size() == 3 && postfix[2].kind == PostfixToken::Operator &&
        postfix[0].kind != PostfixToken::Operator && postfix[1].kind != PostfixToken::Operator) {
        const ArithmeticNumber a = value(postfix[0]);
        if (!a.number) return {};
        const ArithmeticNumber b = value(postfix[1]);
        if (!b.number) return {};
        return Rounded(Combine(postfix[2].op, a, b));
    }
    ArithmeticNumber small[16];
    std::vector<ArithmeticNumber> large;
    ArithmeticNumber* stack = small;
    if (postfix.size() > 16) {
        large.resize(postfix.size());
        stack = large.data();
    }
    size_t depth = 0;
    for (const PostfixToken& token : postfix) {
        if (token.kind == PostfixToken::Operator) {
            if (depth >= 2) {
                const ArithmeticNumber b = stack[--depth];
                stack[depth - 1] = Combine(token.op, stack[depth - 1], b);
            } else if (depth == 0) {
                stack[depth++] = {0.0, true};
            }
            continue;
        }
        const ArithmeticNumber n = value(token);
        if (!n.number) return {};
        stack[depth++] = n;
    }
    return depth == 0 ? ArithmeticNumber{0.0, true} : Rounded(stack[0]);
}

} // namespace kvs
