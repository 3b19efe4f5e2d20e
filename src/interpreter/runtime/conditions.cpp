// Conditions: "Aが 1", "Aは、10以上", "A＞＝3", ranges, alternatives, predicates in double
// quotes, and groups in ［］.
#include "runtime/kvs.h"
#include "runtime/loader.h"
#include "text/brackets.h"
#include "text/file_io.h"
#include "text/numerics.h"
#include "text/regex_engine.h"
#include "text/text_codec.h"
#include "text/text_width.h"

#include <cmath>

namespace kvs {

using namespace comparison;

namespace {

struct TrailingWord {
    QStringView word;
    int code;
};
// Tried in order with endsWith, and only the first match is removed. For example, "10以上でない" ends
// with none of the first four words, so only "でない" goes and "10以上" is left.
constexpr TrailingWord kTrailingWords[] = {
    {u"より上", kGreater},   {u"より下", kLess},     {u"以上", kGreaterOrEqual},
    {u"以下", kLessOrEqual}, {u"でない", kNotEqual},
};

struct Predicate {
    QStringView word;
    int code;
};
// A quoted right side that equals one of these words tests the left value alone.
// EvaluateComparison treats any other quoted word as a regular expression (kPattern).
constexpr Predicate kPredicates[] = {
    {u"存在する", kExists},   {u"ファイル", kFile},  {u"フォルダ", kFolder},
    {u"大文字", kUpper},      {u"小文字", kLower},   {u"ひらがな", kHiragana},
    {u"カタカナ", kKatakana}, {u"半角", kHalfWidth}, {u"全角", kFullWidth},
    {u"数字", kNumber},       {u"文字", kNotNumber}, {u"オブジェクト", kObject},
    {u"空", kEmpty},
};

struct Operator {
    QStringView text;
    int code;
};
// Each entry is searched over the whole text, and the first entry found anywhere wins.
// Two-character forms therefore come before their one-character prefixes: in "A＞＝3", "＞＝" is found
// before "＞" is tried.
constexpr Operator kOperators[] = {
    {u"＞＝", kGreaterOrEqual},
    {u"＜＝", kLessOrEqual},
    {u"＜＞", kNotEqual},
    {u"！＝", kNotEqual},
    {u"＞", kGreater},
    {u"＜", kLess},
    {u"＝", kEqual},
    {u">=", kGreaterOrEqual},
    {u"<=", kLessOrEqual},
    {u"<>", kNotEqual},
    {u"!=", kNotEqual},
    {u">", kGreater},
    {u"<", kLess},
    {u"=", kEqual},
};

// Removes a trailing comparison word (and blanks before it); returns its code or -1.
int TakeTrailingWord(QString& text) {
    for (const TrailingWord& t : kTrailingWords) {
        if (text.endsWith(t.word)) {
            text.chop(t.word.size());
            // Only half-width blanks are dropped here; full-width blanks before the word stay in
            // the text.
            while (text.endsWith(u' '))
                text.chop(1);
            return t.code;
        }
    }
    // -1 leaves the choice of default code to the caller.
    return -1;
}

bool IsNumericOrEmpty(const QString& s) {
    // An empty text counts as numeric here, so an empty side takes the same numeric path in
    // EvaluateComparison as a number.
    return s.isEmpty() || num::IsNumeric(s);
}

QString NumericForm(const QString& s) {
    // Rewrites a number in the form num::NumberToText gives, so that two spellings of one value
    // can be compared as texts.
    return num::NumberToText(num::ToNumber(s));
}

// Every character's CP932 code lies in [low, high].
bool AllInCodeRange(const QString& text, int low, int high) {
    for (QChar c : text) {
        // Each character is encoded on its own. Any character that CP932 writes in one byte, such
        // as ASCII, fails at once.
        const QByteArray bytes = EncodeCp932(QStringView(&c, 1));
        if (bytes.size() != 2) return false;
        // The lead byte is the high byte, e.g. bytes 0x82, 0xA0 give 0x82A0, in the same order as
        // the bounds callers pass.
        const int code = (quint8(bytes[0]) << 8) | quint8(bytes[1]);
        if (code < low || code > high) return false;
    }
    // An empty text passes, because the loop never runs.
    return true;
}

// Finds the operands and the comparison of a condition.
ParsedComparison AnalyseComparison(const QString& condition, int defaultCode) {
    ParsedComparison out;
    QString text = condition;
    // A trailing word overrides defaultCode. For example, "Aは、10以上" gives kGreaterOrEqual and
    // leaves "Aは、10".
    int code = TakeTrailingWord(text);
    if (code < 0) code = defaultCode;

    // The subject separator, from the second character on.
    qsizetype sep = -1;
    qsizetype rightStart = -1;
    // Rows are tried in order, and the first row with any match wins, even when a later row's
    // separator stands earlier. Within a row, the earlier of its two spellings is kept.
    static const QStringView kSeparators[][2] = {
        {u"は、", u"は、"}, {u"は ", u"は　"}, {u"が ", u"が　"}, {u"が、", u"が、"}};
    for (const auto& forms : kSeparators) {
        for (QStringView form : forms) {
            const qsizetype pos = FindOutsideBrackets(text, form, 1);
            if (pos >= 1 && (sep < 0 || pos < sep)) sep = pos;
        }
        if (sep >= 0) {
            // Every separator form is two characters long, so the right side starts two after it.
            rightStart = sep + 2;
            break;
        }
    }
    // Operators are looked for only when there is no separator and the code is an equality code. A
    // trailing ordering word with no separator, as in "A＞3以上", therefore stays unparsed.
    if (sep < 0 && (code == kEqual || code == kNotEqual)) {
        for (const Operator& op : kOperators) {
            const qsizetype pos = FindOutsideBrackets(text, op.text, 0);
            if (pos >= 0) {
                sep = pos;
                rightStart = pos + op.text.size();
                // The operator's own code replaces the code from the trailing word or the default.
                code = op.code;
                break;
            }
        }
    }
    // Returned as default-constructed, without setting valid here. CompareSlowly reports such a
    // condition as unreadable.
    if (sep < 0) return out;
    out.valid = true;
    out.code = code;
    // The left side is kept untrimmed and evaluated later by CompareSlowly. Only the right side is
    // trimmed.
    out.left = text.left(sep);
    out.right = TrimBlanks(text.mid(rightStart));
    const bool quoted =
        out.right.size() >= 2 && out.right.startsWith(u'"') && out.right.endsWith(u'"');
    // numeric is set only for the ordering codes with a plain right side. Quoted predicates, "から"
    // ranges and "または" alternatives are recognised later by EvaluateComparison from the right
    // text.
    out.numeric = code >= kGreater && code <= kLessOrEqual && !quoted &&
                  !out.right.contains(u" から ") && !out.right.contains(u" または ");
    return out;
}

} // namespace

// leftValue is already a value. The shape of rightText can override code: quotes give a predicate
// or pattern, " から " gives an inclusive range, " または " gives two alternatives, and anything else
// is one value evaluated here.
bool Kvs::EvaluateComparison(const QString& leftValue, const QString& rightText, int code) {
    QString left = leftValue;
    QString right;
    QString low, high;
    QString predicateWord;
    if (rightText.size() >= 2 && rightText.startsWith(u'"') && rightText.endsWith(u'"')) {
        predicateWord = rightText.mid(1, rightText.size() - 2);
        code = kPattern;
        // Any quoted word not listed in kPredicates stays kPattern and is used as a regular
        // expression.
        for (const Predicate& p : kPredicates)
            if (predicateWord == p.word) code = p.code;
    } else if (const qsizetype from = rightText.indexOf(u" から "); from >= 0) {
        // " から " is four characters with its blanks, hence +4. For example, "1 から 10" gives low 1
        // and high 10.
        low = EvaluateValue(rightText.left(from));
        high = EvaluateValue(rightText.mid(from + 4));
        code = kRange;
    } else if (const qsizetype either = rightText.indexOf(u" または "); either >= 0) {
        low = EvaluateValue(rightText.left(either));
        // " または " is five characters with its blanks, hence +5.
        high = EvaluateValue(rightText.mid(either + 5));
        code = kOneOf;
    } else {
        right = EvaluateValue(rightText);
    }

    // Numeric normalisation matters only to the text comparisons (codes 0 and 1); 2 to 5
    // compare numbers anyway. Whole numbers below 10^15 print exactly, so two of them are
    // equal as texts exactly when they are equal as numbers.
    if (code <= kNotEqual && IsNumericOrEmpty(left) && IsNumericOrEmpty(right) && left != right) {
        const double a = num::ToNumber(left);
        const double b = num::ToNumber(right);
        // For example, "007" and "7" both read as the whole number 7, so kEqual holds without any
        // text comparison. Identical texts never reach this block, because of the left != right
        // test.
        if (num::IsExactWhole(a) && num::IsExactWhole(b)) return (a == b) == (code == kEqual);
        // Numbers that are not exact whole numbers fall back to comparing their NumberToText
        // forms.
        left = NumericForm(left);
        right = NumericForm(right);
    }
    switch (code) {
    case kEqual:
        return left == right;
    case kNotEqual:
        return left != right;
    case kGreater:
        return num::ToNumber(left) > num::ToNumber(right);
    case kLess:
        return num::ToNumber(left) < num::ToNumber(right);
    case kGreaterOrEqual:
        return num::ToNumber(left) >= num::ToNumber(right);
    case kLessOrEqual:
        return num::ToNumber(left) <= num::ToNumber(right);
    case kRange: {
        const double v = num::ToNumber(left);
        // Both ends are included: with low 1 and high 10, the values 1 and 10 both hold. When low
        // is greater than high, nothing holds.
        return num::ToNumber(low) <= v && v <= num::ToNumber(high);
    }
    case kOneOf:
        // Alternatives compare as texts. They are normalised to numeric form only when all three
        // values are numeric or empty.
        if (IsNumericOrEmpty(left) && IsNumericOrEmpty(low) && IsNumericOrEmpty(high)) {
            left = NumericForm(left);
            low = NumericForm(low);
            high = NumericForm(high);
        }
        return left == low || left == high;
    case kExists:
        return KindOf(ScriptPath(left)) != EntryKind::Missing;
    case kFile:
        return KindOf(ScriptPath(left)) == EntryKind::File;
    case kFolder: {
        QString path = left;
        // One trailing "\" or "/" is dropped before the kind check, but a lone "/" is kept.
        if (path.endsWith(u'\\') || (path.size() > 1 && path.endsWith(u'/'))) path.chop(1);
        return KindOf(ScriptPath(path)) == EntryKind::Folder;
    }
    case kUpper:
        // Holds for a non-empty, non-numeric text that toUpper leaves unchanged and that
        // ToFullWidth would change. "abc" fails on case and "123" fails as numeric.
        return !left.isEmpty() && !num::IsNumeric(left) && left == left.toUpper() &&
               left != ToFullWidth(left);
    case kLower:
        return !left.isEmpty() && !num::IsNumeric(left) && left == left.toLower() &&
               left != ToFullWidth(left);
    case kHiragana:
        // Compares two-byte CP932 codes against fixed bounds. As AllInCodeRange allows, an empty
        // value holds.
        return AllInCodeRange(left, 0x829F, 0x82F1);
    case kKatakana:
        return AllInCodeRange(left, 0x8340, 0x8396);
    case kHalfWidth:
        return !left.isEmpty() && left == ToHalfWidth(left);
    case kFullWidth:
        return !left.isEmpty() && left == ToFullWidth(left);
    case kNumber:
        return !left.isEmpty() && num::IsNumeric(left);
    case kNotNumber:
        return !num::IsNumeric(left);
    case kObject:
        return services_.Objects->Exists(left);
    case kEmpty:
        return left.isEmpty();
    case kPattern: {
        QString pattern = predicateWord;
        // When the quoted word names a variable, that variable's text becomes the pattern instead
        // of the word itself.
        if (const Variable* v = FindVariable(pattern)) pattern = v->Text();
        int error = 0;
        const auto regex = Regex::Compile(pattern, {true, false}, &error);
        if (!regex) {
            // The engine's error number is shown, and the condition is false.
            ReportError(msg::kRegexInvalid, kIconWarning, QString::number(error));
            return false;
        }
        // A match the engine gives up is an error, not a false condition by chance.
        const bool matched = regex->Matches(left, &error);
        if (error) {
            ReportError(msg::kRegexInvalid, kIconWarning, QString::number(error));
            return false;
        }
        return matched;
    }
    default:
        // A code no case handles is false.
        return false;
    }
}

// The parse is cached in the condition's TextAnalysis together with the default code it used.
// Asking for the same text with another defaultCode parses it again and replaces the cached parse.
std::shared_ptr<ParsedComparison> Kvs::AnalysedComparison(const QString& condition,
                                                          int defaultCode) {
    TextAnalysis& analysis = *AnalysisOf(condition);
    if (!analysis.comparison || analysis.comparisonCode != defaultCode) {
        analysis.comparison =
            std::make_shared<ParsedComparison>(AnalyseComparison(condition, defaultCode));
        analysis.comparisonCode = defaultCode;
    }
    return analysis.comparison;
}

bool Kvs::ParseComparison(const QString& condition, int defaultCode) {
    // The shared pointer keeps the parse alive while Compare runs code that may clear the analysis
    // cache.
    const std::shared_ptr<ParsedComparison> parsed = AnalysedComparison(condition, defaultCode);
    return Compare(*parsed);
}

// A numeric comparison reads any side written as a number once into the parse and then goes back
// to Compare. Any other comparison evaluates the left side and passes the raw right text to
// EvaluateComparison.
bool Kvs::CompareSlowly(ParsedComparison& parsed) {
    if (!parsed.valid) {
        ReportError(msg::kConditionUnreadable, kIconWarning);
        return false;
    }
    if (parsed.numeric) {
        // The same values as the text comparison reads, without writing numbers as text; a
        // side written as a number is read once.
        if (!parsed.constants) {
            // The flag is set before reading, so the reading happens at most once, even when
            // neither side is numeric.
            parsed.constants = true;
            if (num::IsNumeric(parsed.left)) parsed.leftConstant = EvaluateNumber(parsed.left);
            if (num::IsNumeric(parsed.right)) parsed.rightConstant = EvaluateNumber(parsed.right);
        }
        return Compare(parsed);
    }
    return EvaluateComparison(EvaluateValue(parsed.left), parsed.right, parsed.code);
}

// Returns the first ［ that is not inside 「」, （） or (), or -1. When no ］ follows that first ［, it
// gives -1 without trying later ones. For example, "「［x］」" gives -1.
qsizetype Kvs::FindConditionGroup(const QString& text) {
    static constexpr BracketSet kGroupGuards{u"「（(", u"」）)"};
    for (qsizetype pos = text.indexOf(u'［'); pos >= 0; pos = text.indexOf(u'［', pos + 1)) {
        if (!IsInsideBrackets(text, pos, kGroupGuards))
            return text.indexOf(u'］', pos + 1) < 0 ? -1 : pos;
    }
    return -1;
}

// With groups, each ［…］ is one comparison and text between the groups is ignored. With any set,
// one true group suffices; otherwise every group must hold.
bool Kvs::EvaluateCondition(const QString& text, int defaultCode, bool any) {
    qsizetype open = FindConditionGroup(text);
    if (open < 0) return ParseComparison(text, defaultCode);
    bool result = !any;
    while (open >= 0) {
        const qsizetype close = text.indexOf(u'］', open + 1);
        if (close < 0) break;
        const bool holds = ParseComparison(text.mid(open + 1, close - open - 1), defaultCode);
        // In any-mode, every remaining group is still evaluated after one holds. In all-mode, the
        // first false group ends the loop.
        if (any && holds) result = true;
        if (!any && !holds) return false;
        open = text.indexOf(u'［', close + 1);
    }
    return result;
}

bool Kvs::ComparePredicate(const QString& value, const QString& rightText) {
    QString right = rightText;
    // kEqual is the default. For example, value "5" against "3より上" becomes 5 > 3, which is true.
    int code = TakeTrailingWord(right);
    if (code < 0) code = kEqual;
    return EvaluateComparison(value, right, code);
}

} // namespace kvs
