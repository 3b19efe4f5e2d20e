// Regular expressions with the language's traditional semantics, on PCRE2's UTF-16 library.
// Shared by the conditions and the regular-expression commands and functions.
#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

namespace kvs {

// Error numbers the language reports for a pattern that does not compile.
inline constexpr int kRegexSyntaxError = 5017;

struct RegexMatch {
    qsizetype start = 0;
    qsizetype length = 0;
    // Submatches: start and length; start -1 for a group that did not take part.
    std::vector<std::pair<qsizetype, qsizetype>> groups;
};

class Regex {
public:
    struct Options {
        bool ignoreCase = false;
        bool multiline = false;
    };

    // Compiles the pattern; on failure returns null and sets errorNumber.
    static std::unique_ptr<Regex> Compile(const QString& pattern, Options options,
                                          int* errorNumber);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // The first match at or after offset.
    std::optional<RegexMatch> Match(QStringView subject, qsizetype offset = 0) const;
    bool Matches(QStringView subject) const { return Match(subject).has_value(); }
    // Every match from the start, as a global search does (empty matches advance by one).
    std::vector<RegexMatch> MatchAll(QStringView subject) const;

private:
    Regex() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kvs
