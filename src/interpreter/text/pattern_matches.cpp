/*
 * Compiles the pattern, searches the text once or globally, and turns each match, or its capture
 * groups, into list-escaped elements plus the separator they are joined by. A compile error or a
 * match the engine gives up returns early with Failure::Engine, its number and its description. No
 * match returns with no failure, and that is settled before the submatch test, so a pattern
 * without groups that matches nothing is not reported as NoSubmatchGroup.
 */
#include "text/pattern_matches.h"

#include "text/list_values.h"
#include "text/regex_engine.h"

namespace kvs {

CollectedMatches CollectMatches(const QString& pattern, const QString& text,
                                const PatternOptions& options) {
    CollectedMatches out;
    int error = 0;
    const auto regex =
        Regex::Compile(pattern, {options.ignoreCase, false}, &error, &out.errorDescription);
    if (!regex) {
        out.failure = CollectedMatches::Failure::Engine;
        out.errorNumber = error;
        return out;
    }
    std::vector<RegexMatch> matches;
    if (options.global) {
        matches = regex->MatchAll(text, &error);
    } else if (auto first = regex->Match(text, 0, &error)) {
        matches.push_back(std::move(*first));
    }
    if (error) {
        out.failure = CollectedMatches::Failure::Engine;
        out.errorNumber = error;
        out.errorDescription = Regex::MatchErrorDescription(error);
        return out;
    }
    if (matches.empty()) return out;
    if (options.submatches && regex->GroupCount() == 0) {
        out.failure = CollectedMatches::Failure::NoSubmatchGroup;
        return out;
    }
    const QStringView subject(text);
    // A group that took no part in the match has start -1; it becomes an empty string instead of a
    // slice.
    auto piece = [&](qsizetype start, qsizetype length) {
        return start < 0 ? QString() : subject.sliced(start, length).toString();
    };
    out.elements.reserve(qsizetype(matches.size()));
    for (const RegexMatch& m : matches) {
        if (!options.submatches) {
            out.elements.append(EscapeListItem(piece(m.start, m.length)));
        } else if (m.groups.size() == 1) {
            out.elements.append(EscapeListItem(piece(m.groups[0].first, m.groups[0].second)));
        } else {
            QStringList row;
            row.reserve(qsizetype(m.groups.size()));
            for (const auto& [start, length] : m.groups)
                row.append(EscapeListItem(piece(start, length)));
            // Several groups make one row, each group escaped and then joined by ","; the rows are
            // joined by CR LF below.
            out.elements.append(row.join(u','));
        }
    }
    // Rows of several submatches are lines; single values are items.
    out.separator = options.submatches && regex->GroupCount() > 1 ? QStringLiteral("\r\n")
                                                                  : QStringLiteral(",");
    return out;
}

} // namespace kvs
