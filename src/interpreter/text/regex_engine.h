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
// A replacement whose text would be longer than the caller allows: not an engine error.
inline constexpr int kRegexResultTooLong = -1;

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
        // The reference twin of the searches, for tests that hold the searches against it:
        // the library's own handling of lone surrogates, which checks the rest of the text
        // anew at every search (a global search takes time with the square of the text).
        bool reference = false;
    };

    // Every call below (a match, every match, a replacement) has one budget of steps
    // shared by all its searches, so that a pattern that backtracks at every place of a
    // long text stops as one that backtracks without end at one place does: the match
    // limit's error (5047). A step is an item of the pattern tried at a place. The budget
    // is this many steps and a few more per character of the subject, so that a long text
    // with a match at every character is never cut short.
    static constexpr qint64 kStepBudget = 10'000'000;
    static constexpr qint64 kStepsPerUnit = 8;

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
    // Every match from the start, as a global search does: each search starts where the
    // last match ended; after an empty match the search goes on one character further (a
    // surrogate pair, or a CR LF when the pattern takes CR LF for a line break, is one). A lone surrogate matches
    // nothing: the text between lone surrogates is searched as a text of its own, whose
    // start and end are not those of the subject for "^" and "$". The search stops at a
    // match the engine gives up, and errorNumber tells.
    std::vector<RegexMatch> MatchAll(QStringView subject, int* errorNumber = nullptr) const;

    // The subject with its first match (every match when global) replaced by the
    // replacement, in which "$1" to "$99" stand for a group ("$12" is group 12 when the
    // pattern has that many groups, else group 1 and the digit "2"; a group that did not
    // take part gives nothing), "$&" for the match, "$`" for the text before it, "$'" for
    // the text after it and "$$" for "$". A "$" in any other place stands for itself.
    // Nothing when the engine gives a match up (errorNumber tells), and nothing with
    // errorNumber kRegexResultTooLong, before the text is built past it, when the result
    // would be longer than maxLength.
    std::optional<QString> Replace(QStringView subject, QStringView replacement, bool global,
                                   qsizetype maxLength, int* errorNumber = nullptr) const;

    struct Impl;

private:
    Regex() = default;
    std::unique_ptr<Impl> impl_;
};

} // namespace kvs
