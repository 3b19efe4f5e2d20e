// The regular-expression engine: a match that the engine gives up is an error, never a
// silent "no match".
#include "text/regex_engine.h"

#include <gtest/gtest.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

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
        // Empty matches: at every position, one character further after each.
        {u"x*"_s, u"abc"_s, u"-"_s, true, u"-a-b-c-"_s},
        {u"a*"_s, u"baaa"_s, u"-"_s, true, u"-b-"_s + u"-"_s},
        {u"x*"_s, u"😀a"_s, u"-"_s, true, u"-😀-a-"_s},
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
        const auto result = regex->Replace(c.subject, c.replacement, c.global, &error);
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
    EXPECT_FALSE(regex->Replace(Repeated(u"a"_s, 40) + u"!"_s, u"x"_s, true, &error));
    EXPECT_EQ(error, kRegexMatchErrorBase + 47);
    EXPECT_FALSE(Regex::MatchErrorDescription(error).isEmpty());
}

} // namespace
