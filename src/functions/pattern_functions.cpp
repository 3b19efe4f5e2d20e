// The pattern functions: "パターン置き換え" / "パターン置換" and "パターン取り出し".
#include "functions/function_handlers.h"
#include "text/list_values.h"
#include "text/pattern_matches.h"
#include "text/regex_engine.h"

#include <string_view>

namespace kvs {
namespace {

// The case argument: "区別する" makes the match ignore case.
bool IgnoresCase(const QString& word) {
    return word == u"区別する";
}
// The scope argument: "先頭のみ" takes the first match only.
bool TakesAll(const QString& word) {
    return word != u"先頭のみ";
}

// Reports why no matches were collected; false when nothing failed.
bool ReportPatternFailure(Kvs& kvs, const CollectedMatches& found) {
    // Each failure kind is reported in its own way: an engine error as a warning carrying the
    // engine's text, a pattern without a submatch group as information only. A kind not listed in
    // the switch falls through to the final return and still counts as a failure, so the caller
    // gives no result.
    switch (found.failure) {
    case CollectedMatches::Failure::None:
        return false;
    case CollectedMatches::Failure::Engine:
        kvs.ReportError(msg::kRegexInvalid, kIconWarning, found.ErrorText());
        return true;
    case CollectedMatches::Failure::NoSubmatchGroup:
        kvs.ReportError(msg::kNoSubmatchGroup, kIconInformation);
        return true;
    }
    return true;
}

// A piece that is not there reads as an empty text, so a missing pattern, replacement or option
// word behaves like one written empty.
QString Piece(const QStringList& pieces, qsizetype i) {
    return i < pieces.size() ? pieces[i] : QString();
}

// The pieces come already evaluated, in this order: text, pattern, replacement, case word, scope
// word. Compile and Replace both write into the same error code. The result is set only when
// Replace gives a text.
void FnPatternReplace(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList a = kvs.SplitCallArguments(args, true);
    int error = 0;
    const auto regex = Regex::Compile(Piece(a, 1), {IgnoresCase(Piece(a, 3)), false}, &error);
    if (regex) {
        if (auto replaced = regex->Replace(Piece(a, 0), Piece(a, 2), TakesAll(Piece(a, 4)),
                                           Kvs::kMaxTextLength, &error))
            result = std::move(*replaced);
    }
    // A result longer than Kvs::kMaxTextLength is reported as running out of memory. Any other
    // nonzero code is shown to the script as its number.
    if (error == kRegexResultTooLong)
        kvs.ReportOutOfMemory();
    else if (error)
        kvs.ReportError(msg::kRegexInvalid, kIconWarning, QString::number(error));
}

void FnPatternExtract(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // Only the text and the pattern are evaluated here. The three option words are compared as
    // written (trimmed), so an option cannot come from a variable or an expression.
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const QString text = kvs.EvaluateValue(Piece(raw, 0));
    const QString pattern = kvs.EvaluateValue(Piece(raw, 1));
    auto word = [&](qsizetype i) { return Piece(raw, i).trimmed(); };
    PatternOptions options;
    options.submatches = word(2) == u"サブマッチ";
    options.ignoreCase = IgnoresCase(word(3));
    options.global = TakesAll(word(4));
    const CollectedMatches found = CollectMatches(pattern, text, options);
    if (ReportPatternFailure(kvs, found)) return;
    // With the global scope, every match is joined into one list. With "先頭のみ", only the first
    // element is given, unescaped as a list item. No match at all gives an empty result.
    if (options.global)
        result = found.Joined();
    else if (!found.elements.isEmpty())
        result = UnescapeListItem(found.elements.first());
}

// clang-format off
constexpr FunctionRow kPatternRows[] = {
    {u"パターン置き換え,パターン置換", 3, u"", FnPatternReplace},
    {u"パターン取り出し", 2, u"", FnPatternExtract},
};
// clang-format on

} // namespace

void RegisterPatternFunctions(FunctionTable& table) {
    RegisterRows(table, kPatternRows);
}

} // namespace kvs
