// The expression evaluator: every phrase is text until a handler asks for its value.
#include "resources/resource_lookup.h"
#include "runtime/analysis.h"
#include "runtime/arithmetic.h"
#include "runtime/guarded.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/numerics.h"

#include <algorithm>
#include <cmath>

namespace kvs {
namespace {

bool IsOperatorChar(QChar c) {
    switch (c.unicode()) {
    case u'＋':
    case u'－':
    case u'＊':
    case u'×':
    case u'／':
    case u'÷':
    case u'＾':
    case u'％':
    case u'￥':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'^':
    case u'%':
    case u'\\':
        return true;
    default:
        return false;
    }
}

QChar NormaliseOperator(QChar c) {
    switch (c.unicode()) {
    case u'＋':
        return u'+';
    case u'－':
        return u'-';
    case u'＊':
    case u'×':
        return u'*';
    case u'／':
    case u'÷':
        return u'/';
    case u'＾':
        return u'^';
    case u'（':
        return u'(';
    case u'）':
        return u')';
    case u'￥':
        return u'\\';
    case u'％':
        return u'%';
    default:
        return c;
    }
}

bool IsArithmeticSymbol(QChar c) {
    switch (c.unicode()) {
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'^':
    case u'%':
    case u'(':
    case u')':
    case u'\\':
        return true;
    default:
        return false;
    }
}

int OperatorCode(QChar c) {
    switch (c.unicode()) {
    case u'+':
        return 1;
    case u'-':
        return 2;
    case u'*':
        return 3;
    case u'/':
        return 4;
    case u'^':
        return 5;
    case u'%':
        return 6;
    case u'\\':
        return 7;
    default:
        return 0;
    }
}

int Precedence(int code) {
    switch (code) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
    case 6:
    case 7:
        return 2;
    case 5:
        return 3;
    default:
        return 4;
    }
}

// Whether any character but the last is an operator outside 「」 and （） (a pair protects
// only when the text holds as many of its openers as of its closers).
bool HasOperatorOutsideBrackets(const QString& text) {
    static constexpr BracketSet kArithmeticBrackets{u"「（", u"」）"};
    const qsizetype n = text.size();
    const auto isOperator = [&](qsizetype i) { return i + 1 < n && IsOperatorChar(text[i]); };
    bool any = false;
    for (qsizetype i = 0; i + 1 < n && !any; ++i)
        any = isOperator(i);
    return any && FindFirstOutsideBrackets(text, kArithmeticBrackets, isOperator) >= 0;
}

// What evaluation does with a text, decided once per text: the steps before any name is
// looked up depend on the text alone.
TermForm ClassifyTerm(const QString& input) {
    TermForm form;
    // 1. A numeric text is its own value (one enclosing pair of parentheses removed).
    if (num::IsNumeric(input)) {
        form.kind = TermForm::Literal;
        form.text = ((input.startsWith(u'(') && input.endsWith(u')')) ||
                     (input.startsWith(u'（') && input.endsWith(u'）')))
                        ? input.mid(1, input.size() - 2)
                        : input;
        return form;
    }
    // 2. Half-width blanks around the text do not count.
    QString text = TrimBlanks(input);
    if (text.isEmpty()) {
        form.kind = TermForm::Literal;
        return form;
    }
    // 3. Concatenation at each "＆" outside brackets, left to right.
    static constexpr BracketSet kConcatBrackets{u"（(「", u"）)」"};
    if (text.contains(u'＆')) {
        const qsizetype amp = FindOutsideBrackets(text, u"＆", 0, kConcatBrackets);
        if (amp >= 0) {
            form.kind = TermForm::Concat;
            form.parts.append(text.left(amp));
            QString rest = text.mid(amp + 1);
            while (true) {
                const QString trimmed = TrimBlanks(rest);
                const qsizetype next =
                    num::IsNumeric(trimmed)
                        ? -1
                        : FindOutsideBrackets(trimmed, u"＆", 0, kConcatBrackets);
                if (next < 0) {
                    form.parts.append(rest);
                    return form;
                }
                form.parts.append(trimmed.left(next));
                rest = trimmed.mid(next + 1);
            }
        }
    }
    // 4. Quoted text, with values embedded in ［］.
    if (text.size() >= 2 && text.startsWith(u'「') && text.endsWith(u'」')) {
        if (text.contains(u'［')) {
            form.kind = TermForm::Interpolate;
            form.text = text;
        } else {
            form.kind = TermForm::Literal;
            form.text = text.mid(1, text.size() - 2);
        }
        return form;
    }
    // 5. A name written in ［］.
    if (text.size() >= 2 && text.startsWith(u'［') && text.endsWith(u'］')) {
        text = text.mid(1, text.size() - 2);
        if (text.isEmpty()) {
            form.kind = TermForm::Literal;
            return form;
        }
    }
    // 6. Arithmetic when an operator stands outside 「」 and （）.
    if (HasOperatorOutsideBrackets(text)) {
        form.kind = TermForm::Arithmetic;
        form.text = text;
        return form;
    }
    // 7. A call or an indexed name ends with its bracket.
    form.text = text;
    if (text.endsWith(u'）') || text.endsWith(u')')) {
        qsizetype open = text.indexOf(u'（');
        if (open < 0) open = text.indexOf(u'(');
        if (open == 0) {
            form.kind = TermForm::Inner;
            form.text = text.mid(1, text.size() - 2);
            return form;
        }
        if (open > 0) {
            form.kind = TermForm::Call;
            form.name = text.left(open);
            form.nameHasNo = form.name.contains(u'の');
            form.args = text.mid(open + 1, text.size() - open - 2);
            return form;
        }
    }
    // 8. A plain name.
    form.kind = TermForm::Name;
    form.name = text;
    form.plain = IsPlainName(text);
    return form;
}

} // namespace

// A term that evaluation would resolve as a plain name: no brackets, quotes, operators,
// concatenation or blanks.
bool IsPlainName(const QString& token) {
    if (token.isEmpty()) return false;
    for (QChar c : token) {
        switch (c.unicode()) {
        case u'「':
        case u'」':
        case u'［':
        case u'］':
        case u'（':
        case u'）':
        case u'(':
        case u')':
        case u'＆':
        case u' ':
        case u'の':
            return false;
        default:
            if (IsOperatorChar(c)) return false;
        }
    }
    return !num::IsNumeric(token);
}

double Kvs::EvaluateNumberSlowly(const QString& text, VariableLookupCache* cache,
                                 LineRecord* line) {
    // A plain name that is a variable: its number, without the steps of evaluation. The
    // cache is only ever filled for plain names.
    const Variable* v = nullptr;
    if (cache && cache->plain == 0) {
        // Known to be no plain name.
    } else if (cache && LookupStillValid(*cache)) {
        v = CachedVariable(*cache);
    } else if (IsPlainNameOf(text, cache)) {
        v = cache ? FindVariable(text, *cache) : FindVariable(text);
    }
    if (v)
        if (const auto n = v->Number()) return *n;
    TermForm* const form = line ? LineForm(*line, text) : FormOf(text).get();
    if (const auto item = ArrayItemNumber(*form)) return *item;
    const Value value = EvaluateWhole(form);
    if (const auto held = value.HeldNumber()) return *held;
    return num::ToNumber(value.Text());
}

const std::shared_ptr<TextAnalysis>& Kvs::AnalysisOf(const QString& text) {
    if (const auto* cached = analyses_.Find(text)) return *cached;
    const std::shared_ptr<TextAnalysis>& analysis =
        analyses_.Insert(text, std::make_shared<TextAnalysis>());
    // Inside a long evaluation (a procedure called as a function) the dropped analyses
    // are freed but those of the evaluations still running.
    if (analyses_.RetiredCount() > kAnalysisCacheLimit) {
        analyses_.TrimRetired([this](const std::shared_ptr<TextAnalysis>& a) {
            return a->term && std::find(activeForms_.begin(), activeForms_.end(), a->term.get()) !=
                                  activeForms_.end();
        });
    }
    return analysis;
}

TextAnalysis& Kvs::RenewAnalysis(std::shared_ptr<TextAnalysis>& slot, QString& analysed,
                                 const QString& text) {
    if (!slot || analysed != text) {
        slot = std::make_shared<TextAnalysis>();
        analysed = text;
    }
    return *slot;
}

void Kvs::ClassifyInto(TextAnalysis& analysis, const QString& text) {
    analysis.term = std::make_shared<TermForm>(ClassifyTerm(text));
}

Value Kvs::Evaluate(const QString& input) {
    // The analysis stays alive while any evaluation runs (the cache frees what it drops
    // only when the outermost evaluation has returned).
    return EvaluateWhole(FormOf(input).get());
}

ArithmeticNumber Kvs::TermOperand(const PostfixToken& token) {
    // A call of a known user procedure runs from here, a frame less deep.
    if (TermForm* form = token.form.get(); form && CallsKnownProcedure(*form))
        return KnownCallNumber(*form);
    return OperandValue(token);
}

// Inlined into the evaluation levels: a call in arithmetic then nests fewer frames.
[[gnu::always_inline]] inline ArithmeticNumber Kvs::RunArithmetic(const Postfix& postfix,
                                                                  const QString& text) {
    // An expression that is one term equal to itself would evaluate itself without end.
    if (postfix.size() == 1 && postfix.front().kind == PostfixToken::Text &&
        postfix.front().text == text && HasOperatorOutsideBrackets(text)) {
        ReportStackExhausted();
        return {0.0, true};
    }
    return RunPostfix(
        postfix, [this](const PostfixToken& token)
                     __attribute__((always_inline)) { return TermOperand(token); });
}

Value Kvs::EvaluateLevel(TermForm* const form) {
    switch (form->kind) {
    case TermForm::Concat: {
        QString result;
        for (qsizetype i = 0; i < form->parts.size(); ++i) {
            const Value part = EvaluateWhole(PartForm(*form, i));
            char16_t digits[20];
            const QStringView value = part.View(digits);
            if (!CheckTextLength(qint64(result.size()) + value.size())) return result;
            result += value;
        }
        return result;
    }
    case TermForm::Interpolate: {
        QString text = form->text;
        qsizetype from = 0;
        while (true) {
            const qsizetype open = text.indexOf(u'［', from);
            if (open < 0) break;
            const qsizetype close = text.indexOf(u'］', open + 1);
            if (close < 0) break;
            const QString inner = text.mid(open + 1, close - open - 1);
            const QString value = EvaluateValue(inner);
            const QString replacement = value == inner ? QString() : value;
            if (!CheckTextLength(qint64(text.size()) + replacement.size())) break;
            text = text.left(open) + replacement + text.mid(close + 1);
            from = open + replacement.size();
        }
        return text.mid(1, text.size() - 2);
    }
    case TermForm::Arithmetic: {
        if (!form->postfix) {
            form->postfix = CompileArithmetic(form->text);
            const Postfix& postfix = *form->postfix;
            form->variablesOnly =
                !postfix.empty() && std::all_of(postfix.begin(), postfix.end(), [](const auto& t) {
                    return t.kind != PostfixToken::Text;
                });
        }
        const ArithmeticNumber n = RunArithmetic(*form->postfix, form->text);
        return Value::FromNumber(*n.number, n.held);
    }
    case TermForm::Inner:
        return EvaluateValue(form->text);
    case TermForm::Call:
    case TermForm::Name:
        return EvaluateTerm(*form);
    default:
        return form->text;
    }
}

Value Kvs::EvaluateGuarded(TermForm* const form) {
    // The user procedure a call found last time, while the name still means it: the call.
    if (CallsKnownProcedure(*form)) {
        return Guarded<GuardKind::kCall>(form, [this, form] {
            CallProcedure(form->procedure, form->args, nullptr, &form->bound);
            return result_.Get();
        });
    }
    // Compiled arithmetic runs here, not one level further in.
    if (form->kind == TermForm::Arithmetic && form->postfix) {
        return Guarded(form, [this, form] {
            const ArithmeticNumber n = RunArithmetic(*form->postfix, form->text);
            return Value::FromNumber(*n.number, n.held);
        });
    }
    return Guarded(form, [this, form] { return EvaluateLevel(form); });
}

TermForm* Kvs::PartForm(const TermForm& form, qsizetype i) {
    if (form.partForms.size() != size_t(form.parts.size()))
        form.partForms.resize(size_t(form.parts.size()));
    std::shared_ptr<TermForm>& part = form.partForms[size_t(i)];
    if (!part) part = FormOf(form.parts[i]);
    return part.get();
}

// Steps 7 to 12 of evaluation: calls, indexed names and plain names.
Value Kvs::EvaluateTerm(TermForm& form) {
    const bool hasArgs = form.kind == TermForm::Call;
    const QString& name = form.name;
    if (hasArgs) {
        // An indexed variable or dictionary entry comes first; a name that is no variable
        // and holds no "の" cannot be one.
        if (form.nameHasNo || FindVariable(name, form.lookup)) {
            bool notFound = true;
            const QString value =
                GetVariable(name, &notFound, form.args, &form.lookup, &form.argsLookup);
            if (!notFound) return value;
        }
        // A call known to be a user procedure's while no function or procedure came.
        if (KnowsProcedure(form)) {
            CallProcedure(form.procedure, form.args, nullptr, &form.bound);
            return result_.Get();
        }
    } else {
        if (form.plain) {
            if (const Variable* v = FindVariable(name, form.lookup)) return v->Get();
        }
        if (!form.plain || name.contains(u'の')) {
            bool notFound = true;
            const QString value = GetVariable(name, &notFound);
            if (!notFound) return value;
        }
        if (ActiveNameTable != 0 && HasResource(ActiveNameTable, name))
            return LookupResource(ActiveNameTable, name);
    }
    if (form.functionVersion != Functions.Version()) {
        form.function = Functions.Find(name);
        form.functionVersion = Functions.Version();
    }
    {
        bool notFound = true;
        const QString value = CallFunction(form.function, name, &notFound, form.args);
        if (!notFound) return value;
    }
    if (!hasArgs) {
        if (host_ && form.text.startsWith(u"呼び出し元の"))
            return RaiseHostEvent(0, form.text.mid(6).trimmed(), QString());
        QString value;
        if (services_.Objects->GetProperty(form.text, value)) return value;
    }
    if (std::shared_ptr<const ProcedureInfo> procedure = procedures_.Share(name)) {
        if (hasArgs) {
            form.procedure = procedure;
            form.procedureVersion = procedures_.Version();
            form.procedureFunctions = Functions.Version();
        }
        CallProcedure(std::move(procedure), form.args, nullptr, hasArgs ? &form.bound : nullptr);
        return result_.Get();
    }
    if (hasArgs) ReportError(msg::kNoSuchFunctionOrArray, kIconInformation, form.text);
    if (Error.Mode == kErrorReport)
        ReportError(msg::kVariableHoldsNothing, kIconQuestion, form.text);
    return form.text;
}

const Variable* Kvs::EvaluateIntoSlowly(Variable& target, const QString& text,
                                        VariableLookupCache* lookup, TermForm* form) {
    if (!form) form = FormOf(text).get();
    // Arithmetic of numbers and variables: its number, made without a value between.
    if (form->variablesOnly && !evaluationOverflow_) {
        if (const ArithmeticNumber n = VariableArithmetic(*form->postfix); n.number) {
            target.SetNumber(*n.number, n.held);
            return nullptr;
        }
    }
    // The whole text is a plain name (no blanks or ［］ around it): it may name a variable.
    if (form->kind == TermForm::Name && form->plain && form->name.size() == text.size()) {
        if (const Variable* v = lookup ? FindVariable(text, *lookup) : FindVariable(text)) {
            if (v != &target) target.SetFrom(*v);
            return v;
        }
    }
    target.Set(EvaluateWhole(form));
    return nullptr;
}

std::shared_ptr<Postfix> Kvs::CompileArithmetic(const QString& text) {
    // Long expressions (texts a script builds as it runs) are compiled each time, not kept.
    const std::shared_ptr<TextAnalysis> analysis =
        text.size() <= kLongestCachedArithmetic ? AnalysisOf(text) : nullptr;
    if (analysis && analysis->arithmetic) return analysis->arithmetic;

    // Tokenise: operators get blanks around them; a call keeps its brackets and operators.
    QString out;
    out.reserve(text.size() * 2);
    int callDepth = 0;
    for (QChar raw : text) {
        const QChar c = NormaliseOperator(raw);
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
        if (c == u'-' && (out.isEmpty() || out.endsWith(u"( "))) {
            out.append(u"-1 * ");
            continue;
        }
        if (c == u'(' && !out.isEmpty() && out.back() != u' ' && !IsArithmeticSymbol(out.back())) {
            out.append(u'（');
            callDepth = 1;
            continue;
        }
        if (!out.isEmpty() && !out.endsWith(u' ')) out.append(u' ');
        out.append(c);
        out.append(u' ');
    }

    // Postfix with precedences; every operator is left-associative.
    auto postfix = std::make_shared<Postfix>();
    std::vector<PostfixToken> stack;
    const auto isOpen = [](const PostfixToken& t) {
        return t.kind == PostfixToken::Text && t.text == u"(";
    };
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
            while (!stack.empty() && !isOpen(stack.back())) {
                postfix->push_back(stack.back());
                stack.pop_back();
            }
            if (!stack.empty()) stack.pop_back();
            continue;
        } else if (const auto n = num::ParseNumber(piece)) {
            token.kind = PostfixToken::Number;
            token.number = *n;
            token.held = num::IsExactWhole(*n) && (*n != 0 || !std::signbit(*n));
            postfix->push_back(token);
            continue;
        } else {
            token.text = piece.toString();
            token.kind = IsPlainName(token.text) ? PostfixToken::Name : PostfixToken::Text;
            postfix->push_back(token);
            continue;
        }
        const int prec = Precedence(token.op);
        while (!stack.empty() && !isOpen(stack.back()) && Precedence(stack.back().op) >= prec) {
            postfix->push_back(stack.back());
            stack.pop_back();
        }
        stack.push_back(token);
    }
    while (!stack.empty()) {
        postfix->push_back(stack.back());
        stack.pop_back();
    }
    if (analysis) analysis->arithmetic = postfix;
    return postfix;
}

num::MaybeNumber Kvs::WrittenItemNumber(const Variable& array, qint64 n) {
    return num::ParseNumber(RawListItemView(array.Text(), array.Separators(), n));
}

ArithmeticNumber Kvs::OperandValue(const PostfixToken& token) {
    if (token.kind == PostfixToken::Name) {
        if (const Variable* v =
                FindVariable(token.text, const_cast<VariableLookupCache&>(token.lookup)))
            return OperandNumber(*v);
    }
    // The token keeps its term's analysis. A call of the user procedure found last time
    // gives its result's number, as evaluation would (RunArithmetic tested a term the token
    // had already).
    if (!token.form) {
        token.form = FormOf(token.text);
        if (CallsKnownProcedure(*token.form)) return KnownCallNumber(*token.form);
    }
    if (const auto item = ArrayItemNumber(*token.form)) return {*item, false};
    return OperandNumber(EvaluateForm(token.form.get()));
}

[[gnu::always_inline]] inline ArithmeticNumber Kvs::KnownCallNumber(TermForm& form) {
    const ArithmeticNumber n = Guarded<GuardKind::kHeldCall>(
        &form, [&]() __attribute__((always_inline)) {
            CallProcedure(form.procedure, form.args, nullptr, &form.bound);
            return OperandNumber(result_.Get());
        });
    return n.number ? n : ArithmeticNumber{0.0, true}; // nothing is 0
}

ArithmeticNumber Kvs::VariableArithmetic(const Postfix& postfix) {
    return RunPostfix(postfix, [this](const PostfixToken& token) -> ArithmeticNumber {
        const Variable* v =
            FindVariable(token.text, const_cast<VariableLookupCache&>(token.lookup));
        if (!v) return {};
        return OperandNumber(*v);
    });
}

double Kvs::EvaluateArithmetic(const QString& text) {
    // Held by a shared pointer: evaluating a name may run code that clears the cache.
    const std::shared_ptr<Postfix> keep = CompileArithmetic(text);
    return EvaluatePostfix(*keep, text);
}

double Kvs::EvaluatePostfix(const Postfix& postfix, const QString& text) {
    return *RunArithmetic(postfix, text).number;
}

} // namespace kvs
