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

} // namespace
