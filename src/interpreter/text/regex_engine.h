// Regular expressions with the language's traditional semantics, on PCRE2's UTF-16 library.
// Shared by the conditions and the regular-expression commands and functions.
#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

namespace kvs {

// Error numbers the language reports for a pattern that does not compile: a syntax error
// in general, and the kinds that have numbers of their own.
inline constexpr int kRegexSyntaxError = 5017;
inline constexpr int kRegexUnexpectedQuantifier = 5018;
inline constexpr int kRegexExpectedBracket = 5019;
inline constexpr int kRegexExpectedParenthesis = 5020;
inline constexpr int kRegexInvalidRange = 5021;
// A match the engine gives up (its match, depth or heap limit reached) is an error too, not
// "no match": its number is this base plus the engine's error code (5047 the match limit,
// 5053 the depth limit, 5063 the heap limit).
inline constexpr int kRegexMatchErrorBase = 5000;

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

    // Compiles the pattern; on failure returns null and sets errorNumber, and description
    // (when given) to what the engine says is wrong.
    static std::unique_ptr<Regex> Compile(const QString& pattern, Options options, int* errorNumber,
                                          QString* description = nullptr);
    // What the engine says about a match error number (kRegexMatchErrorBase + code).
    static QString MatchErrorDescription(int errorNumber);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // The number of capturing groups of the pattern.
    int GroupCount() const;

    // The first match at or after offset. A match the engine gives up gives none and sets
    // errorNumber (when given; 0 otherwise).
    std::optional<RegexMatch> Match(QStringView subject, qsizetype offset = 0,
                                    int* errorNumber = nullptr) const;
    bool Matches(QStringView subject, int* errorNumber = nullptr) const {
        return Match(subject, 0, errorNumber).has_value();
    }
    // Every match from the start, as a global search does: after an empty match the search
    // goes on one character further. The search stops at a match the engine gives up, and
    // errorNumber tells.
    std::vector<RegexMatch> MatchAll(QStringView subject, int* errorNumber = nullptr) const;

    // The subject with its first match (every match when global) replaced by the
    // replacement, in which "$1" to "$99" stand for a group ("$12" is group 12 when the
    // pattern has that many groups, else group 1 and the digit "2"; a group that did not
    // take part gives nothing), "$&" for the match, "$`" for the text before it, "$'" for
    // the text after it and "$$" for "$". A "$" in any other place stands for itself.
    // Nothing when the engine gives a match up (errorNumber tells).
    std::optional<QString> Replace(QStringView subject, QStringView replacement, bool global,
                                   int* errorNumber = nullptr) const;

private:
    Regex() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kvs
