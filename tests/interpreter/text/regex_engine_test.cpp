// The regular-expression engine: a match that the engine gives up is an error, never a
// silent "no match".
#include "text/regex_engine.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

constexpr qsizetype kNoLimit = std::numeric_limits<qsizetype>::max();

QString Repeated(const QString& piece, int times) {
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(Regex, AMatchTheEngineGivesUpReportsItsError) {
    struct Case {
        QString pattern;
        QString subject;
        int error;
    };
    const Case cases[] = {
        // Nested repeats backtrack without end: the match limit.
        {u"^(a+)+$"_s, Repeated(u"a"_s, 40) + u"!"_s, kRegexMatchErrorBase + 47},
        {u"(a|a)+$"_s, Repeated(u"a"_s, 40) + u"!"_s, kRegexMatchErrorBase + 47},
        // A repeated group over a long text: the depth limit.
        {u"^(ab)+$"_s, Repeated(u"ab"_s, 600000), kRegexMatchErrorBase + 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        int error = 0;
        const auto regex = Regex::Compile(c.pattern, {}, &error);
        ASSERT_NE(regex, nullptr);
        EXPECT_FALSE(regex->Match(c.subject, 0, &error).has_value());
        EXPECT_EQ(error, c.error);
        error = 0;
        EXPECT_TRUE(regex->MatchAll(c.subject, &error).empty());
        EXPECT_EQ(error, c.error);
    }
}

TEST(Regex, MatchesWithinTheBoundsHaveNoError) {
    int error = -1;
    const auto regex = Regex::Compile(u"^(ab)+$"_s, {}, &error);
    ASSERT_NE(regex, nullptr);
    error = -1;
    EXPECT_TRUE(regex->Matches(Repeated(u"ab"_s, 100000), &error));
    EXPECT_EQ(error, 0);
    error = -1;
    EXPECT_FALSE(regex->Matches(u"aba"_s, &error));
    EXPECT_EQ(error, 0);
}

// Replacement as the language defines it: group references, the
// match and its surroundings, global and first-only.
TEST(Regex, ReplacementPatterns) {
    struct Case {
        QString pattern;
        QString subject;
        QString replacement;
        bool global;
        QString result;
    };
    const Case cases[] = {
        {u"(\\w+) (\\w+)"_s, u"John Smith"_s, u"$2, $1"_s, true, u"Smith, John"_s},
        {u"b"_s, u"abc"_s, u"[$&|$`|$']"_s, true, u"a[b|a|c]c"_s},
        {u"b"_s, u"abc"_s, u"$$1 $ $x $"_s, true, u"a$1 $ $x $c"_s},
        // No such group: the reference stays as written.
        {u"b"_s, u"abc"_s, u"$1$0"_s, true, u"a$1$0c"_s},
        // Two digits name a group when the pattern has that many, else one digit does.
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)"_s, u"abcdefghijkl"_s, u"$12-$1"_s, true, u"l-a"_s},
        {u"(a)"_s, u"a"_s, u"$12|$01"_s, true, u"a2|a"_s},
        // A group that did not take part gives nothing.
        {u"(x)?b"_s, u"ab"_s, u"[$1]"_s, true, u"a[]"_s},
        {u"o"_s, u"foo boo"_s, u"0"_s, true, u"f00 b00"_s},
        {u"o"_s, u"foo boo"_s, u"0"_s, false, u"f0o boo"_s},
        // Empty matches: at every position; after each the search goes one character further,
        // so that a non-empty match at the same place is not taken.
        {u"x*"_s, u"abc"_s, u"-"_s, true, u"-a-b-c-"_s},
        {u"a*"_s, u"baaa"_s, u"-"_s, true, u"-b-"_s + u"-"_s},
        {u"x*|b"_s, u"abc"_s, u"-"_s, true, u"-a-b-c-"_s},
        {u"(?=b)|b"_s, u"abc"_s, u"-"_s, true, u"a-bc"_s},
        // A surrogate pair is one character; so is CR LF where the pattern takes it for a
        // line break, and only there.
        {u"x*"_s, u"😀a"_s, u"-"_s, true, u"-😀-a-"_s},
        {u"x*"_s, u"a\r\nb"_s, u"-"_s, true, u"-a-\r-\n-b-"_s},
        {u"(*CRLF)x*"_s, u"a\r\nb"_s, u"-"_s, true, u"-a-\r\n-b-"_s},
        // "$" is the very end only, not before a final line feed.
        {u"c$"_s, u"abc\n"_s, u"X"_s, true, u"abc\n"_s},
        {u"c$"_s, u"abc"_s, u"X"_s, true, u"abX"_s},
        // ECMAScript forms: \u escapes, the empty class, an unset back reference.
        {u"\\u3042"_s, u"xあ"_s, u"a"_s, true, u"xa"_s},
        {u"[]"_s, u"abc"_s, u"-"_s, true, u"abc"_s},
        {u"(a)|\\1b"_s, u"b"_s, u"-"_s, true, u"-"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString() + " / " + c.replacement.toStdString());
        int error = -1;
        const auto regex = Regex::Compile(c.pattern, {}, &error);
        ASSERT_NE(regex, nullptr);
        const auto result = regex->Replace(c.subject, c.replacement, c.global, kNoLimit, &error);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(error, 0);
        EXPECT_EQ(*result, c.result);
    }
}

// A text may hold a lone surrogate: it matches nothing, and the text around it matches.
TEST(Regex, ALoneSurrogateInTheSubjectIsNoError) {
    const QString subject = u"a"_s + QChar(char16_t(0xD800)) + u"b"_s;
    int error = -1;
    const auto regex = Regex::Compile(u"."_s, {}, &error);
    ASSERT_NE(regex, nullptr);
    const std::vector<RegexMatch> all = regex->MatchAll(subject, &error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].start, 2);
}

TEST(Regex, CompileErrorsHaveTheirNumbers) {
    struct Case {
        QString pattern;
        int error;
    };
    const Case cases[] = {
        {u"[a-"_s, kRegexExpectedBracket},     {u"(a"_s, kRegexExpectedParenthesis},
        {u"*a"_s, kRegexUnexpectedQuantifier}, {u"[z-a]"_s, kRegexInvalidRange},
        {u"a)"_s, kRegexSyntaxError},
    };
    for (const Case& c : cases) {
        int error = 0;
        QString description;
        EXPECT_EQ(Regex::Compile(c.pattern, {}, &error, &description), nullptr);
        EXPECT_EQ(error, c.error) << c.pattern.toStdString();
        EXPECT_FALSE(description.isEmpty());
    }
}

// A replacement that meets the match limit gives nothing and the error.
TEST(Regex, AReplacementTheEngineGivesUpIsAnError) {
    int error = 0;
    const auto regex = Regex::Compile(u"^(a+)+$"_s, {}, &error);
    ASSERT_NE(regex, nullptr);
    EXPECT_FALSE(regex->Replace(Repeated(u"a"_s, 40) + u"!"_s, u"x"_s, true, kNoLimit, &error));
    EXPECT_EQ(error, kRegexMatchErrorBase + 47);
    EXPECT_FALSE(Regex::MatchErrorDescription(error).isEmpty());
}

// A lone surrogate matches nothing, and the text on each side of it is searched as a text of
// its own, whose start and end are no start or end of the subject.
TEST(Regex, TextBetweenLoneSurrogatesIsSearchedOnItsOwn) {
    const QString high(QChar(char16_t(0xD800)));
    const QString low(QChar(char16_t(0xDC00)));
    struct Case {
        QString pattern;
        QString subject;
        QString result; // every match replaced by "-"
    };
    const Case cases[] = {
        {u"x*"_s, u"a"_s + high + u"b"_s, u"-a-"_s + high + u"-b-"_s},
        {u"x*"_s, low + low, u"-"_s + low + u"-"_s + low + u"-"_s},
        {u"^b|a$"_s, u"a"_s + high + u"b"_s, u"a"_s + high + u"b"_s},
        {u"\\bb"_s, u"a"_s + low + u"b"_s, u"a"_s + low + u"-"_s},
        {u"(?<=a)b"_s, u"a"_s + high + u"b"_s + u"ab"_s, u"a"_s + high + u"ba-"_s},
        {u"[^a]+"_s, u"b"_s + high + u"b😀"_s, u"-"_s + high + u"-"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        int error = -1;
        const auto regex = Regex::Compile(c.pattern, {}, &error);
        ASSERT_NE(regex, nullptr);
        EXPECT_EQ(regex->Replace(c.subject, u"-"_s, true, kNoLimit, &error), c.result);
        EXPECT_EQ(error, 0);
    }
}

// The searches hold the subject checked once and search between lone surrogates on their
// own; the reference twin leaves that to the library, which checks the text at every search.
// Both give the same matches, but where an empty match falls beside a lone low surrogate
// (which the library steps over) or the pattern asks for the very start of the subject
// (\A, \G), which are no patterns of the language.
TEST(Regex, SearchesAgreeWithTheReferenceTwin) {
    const QString high(QChar(char16_t(0xD800)));
    const QString low(QChar(char16_t(0xDC00)));
    const QString valid[] = {
        u""_s, u"abc"_s, u"aab ba"_s, u"😀a😀"_s, u"a\r\nb\n"_s, u"ａｂab"_s,
    };
    const QString lone[] = {
        u"a"_s + high + u"b"_s,
        high + u"ab"_s,
        u"ab"_s + low,
        u"a"_s + low + high + u"b"_s,
        u"ab"_s + high + u"ba b"_s,
        u"😀a"_s + high + u"😀b"_s + low,
    };
    // Patterns that may match empty text, held against valid subjects only.
    const QString emptyMatching[] = {
        u"x*"_s, u"a*"_s, u"\\b"_s, u"(?=a)"_s, u"a|"_s, u"$"_s, u"^"_s, u"(a)|b*"_s, u"x*|b"_s,
    };
    const QString nonEmpty[] = {
        u"."_s,        u"a+"_s,    u"\\w+"_s, u"\\bb"_s, u"(?<=a)b"_s, u"(?<!a)b"_s,
        u"^a"_s,       u"a$"_s,    u"b$"_s,   u"[^a]"_s, u"(.)\\1"_s,  u"\\W"_s,
        u"(a)(x)?b"_s, u"(?i)A"_s, u"😀."_s,   u"\\s+"_s, u"b\\Z"_s,
    };
    auto check = [](const QString& pattern, const QString& subject) {
        SCOPED_TRACE(pattern.toStdString() + " in " + subject.toStdString());
        int error = 0;
        const auto fast = Regex::Compile(pattern, {}, &error);
        const auto twin = Regex::Compile(pattern, {.reference = true}, &error);
        ASSERT_TRUE(fast && twin);
        int fastError = -1, twinError = -1;
        const std::vector<RegexMatch> a = fast->MatchAll(subject, &fastError);
        const std::vector<RegexMatch> b = twin->MatchAll(subject, &twinError);
        EXPECT_EQ(fastError, twinError);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].start, b[i].start);
            EXPECT_EQ(a[i].length, b[i].length);
            EXPECT_EQ(a[i].groups, b[i].groups);
        }
        for (qsizetype offset = 0; offset <= subject.size(); ++offset) {
            const auto x = fast->Match(subject, offset);
            const auto y = twin->Match(subject, offset);
            ASSERT_EQ(x.has_value(), y.has_value()) << "from " << offset;
            if (x) {
                EXPECT_EQ(x->start, y->start) << "from " << offset;
            }
        }
        EXPECT_EQ(fast->Replace(subject, u"<$&$1>"_s, true, kNoLimit),
                  twin->Replace(subject, u"<$&$1>"_s, true, kNoLimit));
    };
    for (const QString& subject : valid) {
        for (const QString& pattern : emptyMatching)
            check(pattern, subject);
        for (const QString& pattern : nonEmpty)
            check(pattern, subject);
    }
    for (const QString& subject : lone)
        for (const QString& pattern : nonEmpty)
            check(pattern, subject);
}

// Each search starts where the last match ended: a global replacement over many matches
// gives every one of them.
TEST(Regex, AGlobalReplacementTakesEveryOneOfManyMatches) {
    int error = -1;
    const auto regex = Regex::Compile(u"b(c?)"_s, {}, &error);
    ASSERT_NE(regex, nullptr);
    const QString subject = Repeated(u"ab"_s, 100000) + u"abc"_s;
    const auto replaced = regex->Replace(subject, u"[$1]"_s, true, kNoLimit, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(replaced, Repeated(u"a[]"_s, 100000) + u"a[c]"_s);
    const std::vector<RegexMatch> all = regex->MatchAll(subject, &error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(all.size(), 100001u);
    EXPECT_EQ(all.back().start, 200001);
    EXPECT_EQ(all.back().groups.front(), std::make_pair(qsizetype(200002), qsizetype(1)));
    // A match at every character of a long text is within the budget of the call.
    const auto any = Regex::Compile(u"."_s, {}, &error);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->MatchAll(Repeated(u"a"_s, 1'500'000), &error).size(), 1'500'000u);
    EXPECT_EQ(error, 0);
}

// The steps of all the searches of a call share one budget: a pattern that backtracks a
// long way at every place of a text stops with the match limit's error, though no one place
// reaches the limit.
TEST(Regex, TheSearchesOfACallShareOneBudget) {
    const QString subject = Repeated(Repeated(u"a"_s, 18) + u"!"_s, 2300);
    int error = 0;
    const auto regex = Regex::Compile(u"(a+)+[b-z]"_s, {}, &error);
    ASSERT_NE(regex, nullptr);
    EXPECT_FALSE(regex->Match(Repeated(u"a"_s, 18) + u"!"_s, 0, &error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(regex->Match(subject, 0, &error));
    EXPECT_EQ(error, kRegexMatchErrorBase + 47);
    error = 0;
    EXPECT_TRUE(regex->MatchAll(subject, &error).empty());
    EXPECT_EQ(error, kRegexMatchErrorBase + 47);
    error = 0;
    EXPECT_FALSE(regex->Replace(subject, u"x"_s, true, kNoLimit, &error));
    EXPECT_EQ(error, kRegexMatchErrorBase + 47);
}

// A replacement longer than the caller allows gives nothing and its own error; with the text
// before or after every match it is refused before any of it is built.
TEST(Regex, AReplacementLongerThanAllowedIsRefused) {
    struct Case {
        QString pattern;
        QString subject;
        QString replacement;
        qsizetype maxLength;
        std::optional<QString> result;
    };
    const Case cases[] = {
        {u"a"_s, u"aaaa"_s, u"xyz"_s, 12, u"xyzxyzxyzxyz"_s},
        {u"a"_s, u"aaaa"_s, u"xyz"_s, 11, std::nullopt},
        {u"b"_s, u"abc"_s, u"$`$'"_s, 4, u"aacc"_s},
        {u"b"_s, u"abc"_s, u"$`$'"_s, 3, std::nullopt},
        // Some 200 million characters asked for.
        {u"a"_s, Repeated(u"a"_s, 20000), u"$`"_s, qsizetype(1) << 27, std::nullopt},
        {u"a"_s, Repeated(u"a"_s, 20000), u"$'"_s, qsizetype(1) << 27, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement.toStdString() + " up to " + std::to_string(c.maxLength));
        int error = -1;
        const auto regex = Regex::Compile(c.pattern, {}, &error);
        ASSERT_NE(regex, nullptr);
        EXPECT_EQ(regex->Replace(c.subject, c.replacement, true, c.maxLength, &error), c.result);
        EXPECT_EQ(error, c.result ? 0 : kRegexResultTooLong);
    }
}

} // namespace
