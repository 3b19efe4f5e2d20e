// What the pattern functions and verbs give: the matches of a pattern in a text, or their
// submatches, as list elements.
#pragma once

#include <QString>
#include <QStringList>

namespace kvs {

struct PatternOptions {
    bool ignoreCase = false;
    bool global = true;      // every match, else the first only
    bool submatches = false; // the groups of each match instead of the match
};

struct CollectedMatches {
    enum class Failure {
        None,
        Engine,          // the pattern does not compile or a match was given up
        NoSubmatchGroup, // submatches were asked of a pattern without groups
    };
    Failure failure = Failure::None;
    int errorNumber = 0;
    QString errorDescription;
    // One element per match, in the list escape form: the match, its one submatch, or its
    // submatches each escaped and joined by ",".
    QStringList elements;
    // "," between elements; CR LF when elements are rows of several submatches.
    QString separator;

    QString Joined() const { return elements.join(separator); }
    // An engine failure as the language reports it: the number, ":" and the description.
    QString ErrorText() const { return QString::number(errorNumber) + u':' + errorDescription; }
};

// The matches of the pattern in the text. Nothing (and no failure) when none matches.
CollectedMatches CollectMatches(const QString& pattern, const QString& text,
                                const PatternOptions& options);

} // namespace kvs
