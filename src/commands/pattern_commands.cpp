// The pattern verbs: "パターン検索" / "パターンマッチ" and "パターンサブマッチ".
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/pattern_matches.h"

namespace kvs {
namespace {

// The matches of the を pattern in the から text as the answer; nothing when the
// collection failed (reported).
void AnswerMatches(LineRecord& line, Kvs& kvs, const PatternOptions& options) {
    static const QStringList particles = Particles({u"を", u"から"});
    const QStringList args = kvs.GetArguments(line, particles);
    const QString pattern = kvs.EvaluateValue(args[0]);
    const QString text = kvs.EvaluateValue(args[1]);
    const CollectedMatches found = CollectMatches(pattern, text, options);
    switch (found.failure) {
    case CollectedMatches::Failure::None:
        break;
    case CollectedMatches::Failure::Engine:
        kvs.ReportError(msg::kRegexInvalid, kIconWarning, found.ErrorText());
        break;
    case CollectedMatches::Failure::NoSubmatchGroup:
        kvs.ReportError(msg::kNoSubmatchGroup, kIconInformation);
        break;
    }
    if (options.global)
        kvs.SetLastResult(found.elements.join(u','));
    else
        kvs.SetLastResult(found.elements.value(0));
}

} // namespace

void CmdPatternSearch(LineRecord& line, RunContext& ctx) {
    AnswerMatches(line, *ctx.Owner, {.ignoreCase = true, .global = true, .submatches = false});
}

void CmdPatternSubmatch(LineRecord& line, RunContext& ctx) {
    AnswerMatches(line, *ctx.Owner, {.ignoreCase = false, .global = false, .submatches = true});
}

} // namespace kvs
