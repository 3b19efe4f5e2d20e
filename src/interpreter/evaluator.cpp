// The expression evaluator: every phrase is text until a handler asks for its value.
#include "interpreter/analysis.h"
#include "interpreter/brackets.h"
#include "interpreter/errors.h"
#include "interpreter/kvs.h"
#include "interpreter/numerics.h"

#include <cmath>

namespace kvs {
namespace {

// Nesting limit for EvaluateValue; at this depth it reports error 999 and returns an empty text
// instead of recursing further.
constexpr int kMaxEvaluationDepth = 400;

// Accepts both the full-width and the half-width form of each operator, so step 6 of EvaluateValue
// notices arithmetic in either script.
bool IsOperatorChar(QChar c) {
    switch (c.unicode()) {
    case u'＋': case u'－': case u'＊': case u'×': case u'／': case u'÷': case u'＾':
    case u'％': case u'￥': case u'+': case u'-': case u'*': case u'/': case u'^': case u'%':
    case u'\\':
        return true;
    default:
        return false;
    }
}

// Maps full-width operators and parentheses to ASCII so the tokeniser in CompileArithmetic only
// has to test one form.
QChar NormaliseOperator(QChar c) {
    switch (c.unicode()) {
    case u'＋': return u'+';
    case u'－': return u'-';
    case u'＊': case u'×': return u'*';
    case u'／': case u'÷': return u'/';
    case u'＾': return u'^';
    case u'（': return u'(';
    case u'）': return u')';
    case u'￥': return u'\\';
    case u'％': return u'%';
    default: return c;
    }
}

bool IsArithmeticSymbol(QChar c) {
    switch (c.unicode()) {
    case u'+': case u'-': case u'*': case u'/': case u'^': case u'%': case u'(': case u')':
    case u'\\':
        return true;
    default:
        return false;
    }
}

// Codes 1 to 7 are what PostfixToken::op and ApplyOperator use; 0 means the character is no
// operator.
int OperatorCode(QChar c) {
    switch (c.unicode()) {
    case u'+': return 1;
    case u'-': return 2;
    case u'*': return 3;
    case u'/': return 4;
    case u'^': return 5;
    case u'%': return 6;
    case u'\\': return 7;
    default: return 0;
    }
}

int Precedence(int code) {
    switch (code) {
    case 1: case 2: return 1;
    case 3: case 4: case 6: case 7: return 2;
    case 5: return 3;
    default: return 4;
    }
}

// A term that evaluation would resolve as a plain name: no brackets, quotes, operators,
// concatenation or blanks.
bool IsPlainName(const QString& token) {
    if (token.isEmpty()) return false;
    for (QChar c : token) {
        switch (c.unicode()) {
        case u'「': case u'」': case u'［': case u'］': case u'（': case u'）': case u'(':
        case u')': case u'＆': case u' ': case u'の':
            return false;
        default:
            if (IsOperatorChar(c)) return false;
        }
    }
    // A bare number such as "12" is not a name even though it passed every character test.
    return !num::IsNumeric(token);
}

// One arithmetic step; a failing step leaves the left operand.
double ApplyOperator(int code, double a, double b) {
    double r = a;
    switch (code) {
    case 1: r = a + b; break;
    case 2: r = a - b; break;
    case 3: r = a * b; break;
    case 4:
        // Division by zero yields the left operand, so 5/0 evaluates to 5.
        if (b == 0) return a;
        r = a / b;
        break;
    case 5: r = std::pow(a, b); break;
    case 6:
    case 7: {
        const auto x = num::ToInt32(a);
        const auto y = num::ToInt32(b);
        // Remainder and integer division need both operands as int32 and a nonzero divisor;
        // otherwise the left operand is kept.
        if (!x || !y || *y == 0) return a;
        if (code == 6) return double(*x % *y);
        // INT32_MIN / -1 cannot be represented in int32, so the left operand is kept.
        if (*x == INT32_MIN && *y == -1) return a;
        return double(*x / *y);
    }
    default: return a;
    }
    // An infinite or NaN result also falls back to the left operand, so 10^1000 gives 10.
    return std::isfinite(r) ? r : a;
}

// Rounds to 15 decimal places.
double RoundResult(double v) {
    // Magnitudes of 1000 or more are returned unchanged. For 0.1+0.2 = 0.30000000000000004,
    // scaling gives 300000000000000.04, which rounds to 3e14 and divides back to 0.3.
    if (!std::isfinite(v) || std::fabs(v) >= 1e3) return v;
    const double scaled = v * 1e15;
    const double rounded = std::nearbyint(scaled) / 1e15;
    return std::isfinite(rounded) ? rounded : v;
}

} // namespace

// Fast path: a plain name bound to a variable with a numeric value skips the text round trip
// through EvaluateValue.
double Kvs::EvaluateNumber(const QString& text) {
    if (IsPlainName(text))
        if (const Variable* v = FindVariable(text))
            if (const auto n = v->Number()) return *n;
    return num::ToNumber(EvaluateValue(text));
}

QString Kvs::EvaluateValue(const QString& input) {
    // 1. A numeric text is its own value (one enclosing pair of parentheses removed).
    if (num::IsNumeric(input)) {
        // Turns "(5)" or "（5）" into "5"; any other numeric text is returned as written.
        if ((input.startsWith(u'(') && input.endsWith(u')')) ||
            (input.startsWith(u'（') && input.endsWith(u'）')))
            return input.mid(1, input.size() - 2);
        return input;
    }
    if (evaluationDepth_ >= kMaxEvaluationDepth) {
        ReportError(999, kIconError, QStringLiteral("スタック領域が不足しています。"));
        return QString();
    }
    // Decrements the depth on every return path, including the early returns of the steps below.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(evaluationDepth_);

    // 2. Half-width blanks around the text do not count.
    QString text = TrimBlanks(input);
    if (text.isEmpty()) return QString();

    // 3. Concatenation at each "＆" outside brackets, left to right.
    static constexpr BracketSet kConcatBrackets{u"（(「", u"）)」"};
    // The cheap contains test avoids a bracket-aware scan for the usual text without "＆".
    if (text.contains(u'＆')) {
        qsizetype amp = FindOutsideBrackets(text, u"＆", 0, kConcatBrackets);
        if (amp >= 0) {
            QString result = EvaluateValue(text.left(amp));
            QString rest = text.mid(amp + 1);
            while (true) {
                const QString trimmed = TrimBlanks(rest);
                // A remaining piece that is numeric text is not split further and is evaluated
                // whole.
                const qsizetype next = num::IsNumeric(trimmed)
                                           ? -1
                                           : FindOutsideBrackets(trimmed, u"＆", 0, kConcatBrackets);
                if (next < 0) {
                    result += EvaluateValue(rest);
                    return result;
                }
                result += EvaluateValue(trimmed.left(next));
                rest = trimmed.mid(next + 1);
            }
        }
    }

    // 4. Quoted text, with values embedded in ［］.
    if (text.startsWith(u'「') && text.endsWith(u'」') && text.size() >= 2) {
        if (!text.contains(u'［')) return text.mid(1, text.size() - 2);
        qsizetype from = 0;
        while (true) {
            const qsizetype open = text.indexOf(u'［', from);
            if (open < 0) break;
            const qsizetype close = text.indexOf(u'］', open + 1);
            if (close < 0) break;
            const QString inner = text.mid(open + 1, close - open - 1);
            const QString value = EvaluateValue(inner);
            // A value equal to its own text means the name did not resolve (EvaluateTerm returns
            // the text itself), so it is dropped: 「a［x］」 with an unknown x gives "a".
            const QString replacement = value == inner ? QString() : value;
            text = text.left(open) + replacement + text.mid(close + 1);
            // Scanning resumes after the inserted value, so brackets inside a substituted value
            // are not evaluated again.
            from = open + replacement.size();
        }
        return text.mid(1, text.size() - 2);
    }

    // 5. A name written in ［］.
    if (text.size() >= 2 && text.startsWith(u'［') && text.endsWith(u'］')) {
        // The brackets are removed and evaluation continues with the bare name, so ［x］ resolves
        // like x.
        text = text.mid(1, text.size() - 2);
        if (text.isEmpty()) return text;
    }

    // 6. Arithmetic when an operator stands outside 「」 and （）.
    static constexpr BracketSet kArithmeticBrackets{u"「（", u"」）"};
    // The last character is never tested, so a lone trailing operator does not start arithmetic.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (IsOperatorChar(text[i]) && !IsInsideBrackets(text, i, kArithmeticBrackets))
            return num::NumberToText(EvaluateArithmetic(text));
    }
    return EvaluateTerm(text);
}

// Steps 7 to 12 of evaluation: calls, indexed names and plain names.
QString Kvs::EvaluateTerm(const QString& text) {
    // Tries, in order: an indexed variable, a variable, the active resource table, a function, an
    // object property and a procedure. Anything unresolved returns its own text.
    QString name = text;
    QString args;
    bool hasArgs = false;
    if (text.endsWith(u'）') || text.endsWith(u')')) {
        // A full-width "（" takes precedence over "(" when both occur.
        qsizetype open = text.indexOf(u'（');
        if (open < 0) open = text.indexOf(u'(');
        // A text wholly in parentheses, such as "(x)", is evaluated again without them.
        if (open == 0) return EvaluateValue(text.mid(1, text.size() - 2));
        if (open > 0) {
            name = text.left(open);
            args = text.mid(open + 1, text.size() - open - 2);
            hasArgs = true;
            bool notFound = true;
            const QString value = GetVariable(name, &notFound, args);
            if (!notFound) return value;
        }
    }
    if (!hasArgs) {
        bool notFound = true;
        const QString value = GetVariable(name, &notFound);
        if (!notFound) return value;
        // An ActiveNameTable of 0 means no resource table is searched.
        if (ActiveNameTable != 0 && HasResource(ActiveNameTable, name))
            return LookupResource(ActiveNameTable, name);
    }
    {
        bool notFound = true;
        const QString value = CallFunction(name, &notFound, args);
        if (!notFound) return value;
    }
    if (!hasArgs) {
        QString value;
        // The property lookup gets the whole text, not just the part before a bracket.
        if (objects_->GetProperty(text, value)) return value;
    }
    if (HasProcedure(name)) {
        CallProcedure(name, args, nullptr);
        // A procedure's value is taken from LastResult after the call.
        return LastResult;
    }
    if (hasArgs) ReportError(6, kIconInformation, text);
    if (Error.Mode == kErrorReport)
        ReportErrorText(QStringLiteral("%1は、変数ですが何も保存されていません"), 0, kIconQuestion,
                        text);
    return text;
}

const Postfix& Kvs::CompileArithmetic(const QString& text) {
    // Compiled forms are cached by source text, so repeated expressions are tokenised only once.
    if (const auto it = arithmeticCache_.find(text); it != arithmeticCache_.end()) return *it->second;

    // Tokenise: operators get blanks around them; a call keeps its brackets and operators.
    QString out;
    out.reserve(text.size() * 2);
    int callDepth = 0;
    for (QChar raw : text) {
        const QChar c = NormaliseOperator(raw);
        // Inside a call's brackets everything is copied; the closing bracket that ends the call is
        // written as "）" so the parser does not treat it as grouping.
        if (callDepth > 0) {
            if (c == u'(') {
                ++callDepth;
                out.append(c);
            } else if (c == u')') {
                --callDepth;
                out.append(callDepth == 0 ? QChar(u'）') : c);
            } else {
                out.append(c);
            }
            continue;
        }
        if (!IsArithmeticSymbol(c)) {
            out.append(c);
            continue;
        }
        // A minus at the start or after "(" is unary: "-(2+3)" becomes "-1 * ( 2 + 3 )", which
        // gives -5.
        if (c == u'-' && (out.isEmpty() || out.endsWith(u"( "))) {
            out.append(u"-1 * ");
            continue;
        }
        // A "(" directly after a name character starts a call, so "f(3+4)" stays the single token
        // "f（3+4）".
        if (c == u'(' && !out.isEmpty() && out.back() != u' ' && !IsArithmeticSymbol(out.back())) {
            out.append(u'（');
            callDepth = 1;
            continue;
        }
        // Every operator gets blanks around it, so splitting at blanks yields whole tokens.
        if (!out.isEmpty() && !out.endsWith(u' ')) out.append(u' ');
        out.append(c);
        out.append(u' ');
    }

    // Postfix with precedences; every operator is left-associative.
    auto postfix = std::make_shared<Postfix>();
    std::vector<PostfixToken> stack;
    const auto isOpen = [](const PostfixToken& t) { return t.kind == PostfixToken::Text && t.text == u"("; };
    for (QStringView piece : QStringView(out).split(u' ', Qt::SkipEmptyParts)) {
        PostfixToken token;
        if (piece.size() == 1 && OperatorCode(piece[0]) != 0) {
            token.kind = PostfixToken::Operator;
            token.op = quint8(OperatorCode(piece[0]));
        } else if (piece == u"(") {
            token.kind = PostfixToken::Text;
            token.text = QStringLiteral("(");
            stack.push_back(token);
            continue;
        } else if (piece == u")") {
            // Shunting-yard: ")" flushes operators back to its "(". An unmatched ")" is simply
            // dropped.
            while (!stack.empty() && !isOpen(stack.back())) {
                postfix->push_back(stack.back());
                stack.pop_back();
            }
            if (!stack.empty()) stack.pop_back();
            continue;
        } else if (const auto n = num::ParseNumber(piece)) {
            token.kind = PostfixToken::Number;
            token.number = *n;
            postfix->push_back(token);
            continue;
        } else {
            token.text = piece.toString();
            // Name tokens are looked up directly in OperandValue; other texts go through full
            // evaluation.
            token.kind = IsPlainName(token.text) ? PostfixToken::Name : PostfixToken::Text;
            postfix->push_back(token);
            continue;
        }
        const int prec = Precedence(token.op);
        // Using >= pops equal precedence first, so 10-3-2 compiles to 10 3 - 2 - and gives 5.
        while (!stack.empty() && !isOpen(stack.back()) &&
               Precedence(stack.back().op) >= prec) {
            postfix->push_back(stack.back());
            stack.pop_back();
        }
        stack.push_back(token);
    }
    while (!stack.empty()) {
        postfix->push_back(stack.back());
        stack.pop_back();
    }
    // The returned reference points into the cached shared Postfix.
    return *arithmeticCache_.insert_or_assign(text, std::move(postfix)).first->second;
}

double Kvs::OperandValue(const PostfixToken& token) {
    if (token.kind == PostfixToken::Name) {
        if (const Variable* v = FindVariable(token.text)) {
            const auto n = v->Number();
            // A variable without a numeric value counts as 0.
            return n ? *n : 0.0;
        }
    }
    // Names that are no variables, and other texts, are evaluated fully; a non-numeric result
    // counts as 0.
    const auto n = num::ParseNumber(EvaluateValue(token.text));
    return n ? *n : 0.0;
}

double Kvs::EvaluateArithmetic(const QString& text) {
    // Held by a shared pointer: evaluating a name may run code that clears the cache.
    const Postfix& compiled = CompileArithmetic(text);
    const std::shared_ptr<Postfix> keep = arithmeticCache_.at(text);
    double small[16];
    std::vector<double> large;
    double* stack = small;
    // The stack never holds more values than there are tokens, so 16 fixed slots suffice for short
    // expressions and longer ones get a vector of that size.
    if (keep->size() > 16) {
        large.resize(keep->size());
        stack = large.data();
    }
    size_t depth = 0;
    (void)compiled;
    for (const PostfixToken& token : *keep) {
        switch (token.kind) {
        case PostfixToken::Number:
            stack[depth++] = token.number;
            break;
        case PostfixToken::Operator:
            // With one operand the operator is ignored; with none it pushes 0.
            if (depth >= 2) {
                const double b = stack[--depth];
                stack[depth - 1] = ApplyOperator(token.op, stack[depth - 1], b);
            } else if (depth == 0) {
                stack[depth++] = 0;
            }
            break;
        default:
            stack[depth++] = OperandValue(token);
            break;
        }
    }
    // The bottom value is the result, rounded; values left above it are ignored.
    return depth == 0 ? 0.0 : RoundResult(stack[0]);
}

} // namespace kvs
