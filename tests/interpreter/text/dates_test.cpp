/*
 * Tests the date library end to end: texts in many notations become moments, moments are built
 * from parts that carry over, moved by units, compared by the boundaries between them, and written
 * by a format notation. Texts without a year take kThisYear, and the helper M turns fixture texts
 * into moments through the same parser, so the arithmetic and format tables depend on parsing
 * being right. MomentText writes a moment back in one form and is used to state expected results.
 * That form drops a midnight time, and for a time alone it drops the date.
 */
#include "text/dates.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace kvs::dates;
using namespace Qt::Literals::StringLiterals;

// The year ParseMoment gives texts that have none, so 3/4 reads as 2024/03/04; being fixed, the
// expected tables hold in any year.
constexpr int kThisYear = 2024;

// A moment read from its text form ("2024/01/05 9:05:03"), for writing the tables.
Moment M(const QString& text) {
    const auto m = ParseMoment(text, kThisYear);
    EXPECT_TRUE(m.has_value()) << text.toStdString();
    // On a bad fixture text the expectation above fails the test, and a default Moment comes back
    // so the table can still be built.
    return m.value_or(Moment{});
}

// --- reading and writing ------------------------------------------------------------------

TEST(Dates, TextsReadAsTheirMoments) {
    struct Case {
        QString text;
        QString written; // the moment's text form
    };
    // Full-width digits and separators read as ASCII ones, a missing day is 1, and two-digit years
    // pivot at 30: 24 and 29 are 2024 and 2029, 30 is 1930. Era years count from the era's first
    // year, so 平成8 is 1996 and 元年 is the first year itself, 1989.
    const Case cases[] = {
        {u"2024/1/5"_s, u"2024/01/05"_s},
        {u"2024-01-05"_s, u"2024/01/05"_s},
        {u"2024.1.5"_s, u"2024/01/05"_s},
        {u"２０２４／１／５"_s, u"2024/01/05"_s},
        {u"2024年1月5日"_s, u"2024/01/05"_s},
        {u"２０２４年１２月３１日"_s, u"2024/12/31"_s},
        {u"2024年2月"_s, u"2024/02/01"_s},
        {u"2024/2"_s, u"2024/02/01"_s},
        {u"3月4日"_s, u"2024/03/04"_s},
        {u"3/4"_s, u"2024/03/04"_s},
        {u"1/5/2023"_s, u"2023/01/05"_s},
        {u"24/1/5"_s, u"2024/01/05"_s},
        {u"29/1/5"_s, u"2029/01/05"_s},
        {u"30/1/5"_s, u"1930/01/05"_s},
        {u"平成8年1月5日"_s, u"1996/01/05"_s},
        {u"平成元年2月1日"_s, u"1989/02/01"_s},
        {u"令和2年5月1日"_s, u"2020/05/01"_s},
        {u"H8.1.5"_s, u"1996/01/05"_s},
        {u"s64/1/7"_s, u"1989/01/07"_s},
        {u"9:05"_s, u"9:05:00"_s},
        {u"09:05:03"_s, u"9:05:03"_s},
        {u"９：０５：０３"_s, u"9:05:03"_s},
        {u"12:00 AM"_s, u"0:00:00"_s},
        {u"1:30 pm"_s, u"13:30:00"_s},
        {u"午後3時"_s, u"15:00:00"_s},
        {u"9時5分3秒"_s, u"9:05:03"_s},
        {u"2024/1/5 0:00:00"_s, u"2024/01/05"_s},
        {u"2024/1/5 13:02:03"_s, u"2024/01/05 13:02:03"_s},
        {u"  2024/1/5\u3000午前9時5分  "_s, u"2024/01/05 9:05:00"_s},
        {u"100/1/1"_s, u"0100/01/01"_s},
        {u"9999/12/31 23:59:59"_s, u"9999/12/31 23:59:59"_s},
    };
    // A midnight time is not written (2024/1/5 0:00:00 gives 2024/01/05), a time alone is written
    // without a date, and blanks around the text, the ideographic space included, are ignored.
    for (const Case& c : cases) {
        const auto m = ParseMoment(c.text, kThisYear);
        ASSERT_TRUE(m.has_value()) << c.text.toStdString();
        EXPECT_EQ(MomentText(*m), c.written) << c.text.toStdString();
    }
}

// Refused: a lone year, a decimal number, days that do not exist (2023 has no February 29), hour
// 24, minute 60, 13 with PM, years past 9999, a three-digit year with a leading zero, a month with
// no year, and trailing text or a fourth part.
TEST(Dates, TextsThatAreNoMoment) {
    const QString texts[] = {u""_s,
                             u"abc"_s,
                             u"2024"_s,
                             u"12.5"_s,
                             u"2023/2/29"_s,
                             u"2024/13/1"_s,
                             u"2024/0/10"_s,
                             u"24:00"_s,
                             u"9:60"_s,
                             u"13:00 PM"_s,
                             u"99/1/1"_s + u"x"_s,
                             u"10000/1/1"_s,
                             u"099/1/1"_s,
                             u"1月"_s,
                             u"2024/1/5 x"_s,
                             u"2024/1/5/6"_s};
    for (const QString& t : texts)
        EXPECT_FALSE(ParseMoment(t, kThisYear).has_value()) << t.toStdString();
}

// Parts out of range carry. Month 13 of 2024 is January 2025, day 0 is the last day of the month
// before (2024/02/29), and minute -1 of 2024/01/05 0:00 is 2024/01/04 23:59. Years 5 and 99 follow
// the two-digit rule of texts, giving 2005 and 1999.
TEST(Dates, PartsCarryIntoTheNextLargerPart) {
    struct Case {
        qint64 y, mo, d, h, mi, s;
        QString written;
    };
    const Case cases[] = {
        {2024, 1, 5, 9, 5, 3, u"2024/01/05 9:05:03"_s},
        {2024, 13, 1, 0, 0, 0, u"2025/01/01 0:00:00"_s},
        {2024, 3, 0, 0, 0, 0, u"2024/02/29 0:00:00"_s},
        {2024, 0, 1, 0, 0, 0, u"2023/12/01 0:00:00"_s},
        {2024, 1, 5, 25, 0, 0, u"2024/01/06 1:00:00"_s},
        {2024, 1, 5, 0, -1, 0, u"2024/01/04 23:59:00"_s},
        {2024, 1, 5, 0, 0, 90, u"2024/01/05 0:01:30"_s},
        {5, 1, 1, 0, 0, 0, u"2005/01/01 0:00:00"_s},
        {99, 1, 1, 0, 0, 0, u"1999/01/01 0:00:00"_s},
    };
    for (const Case& c : cases) {
        const auto m = MomentFromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_TRUE(m.has_value()) << c.written.toStdString();
        // DateAndTimeText always writes the time, 0:00:00 included, unlike MomentText.
        EXPECT_EQ(DateAndTimeText(*m), c.written);
    }
    EXPECT_FALSE(MomentFromParts(10000, 1, 1, 0, 0, 0).has_value());
    // Day 0 of January of year 100 carries back to 99/12/31, before the first day a moment can
    // hold.
    EXPECT_FALSE(MomentFromParts(100, 1, 0, 0, 0, 0).has_value());
    // 10^12 seconds is over 31,000 years past 2024, beyond 9999.
    EXPECT_FALSE(MomentFromParts(2024, 1, 1, 0, 0, 1'000'000'000'000).has_value());
}

// --- arithmetic ---------------------------------------------------------------------------

TEST(Dates, AddingUnits) {
    struct Case {
        QString unit;
        qint64 amount;
        QString from;
        QString to;
    };
    // "m", "q" and "yyyy" keep the day but clamp it to the target month's last day. "y" (day of
    // year), "d" and "w" (weekday) all move by days, 2 "w" from 1/1 being 1/3, while "ww" moves by
    // weeks.
    const Case cases[] = {
        {u"m"_s, 1, u"2024/1/31"_s, u"2024/02/29"_s}, // the month's last day
        {u"m"_s, 1, u"2023/1/31"_s, u"2023/02/28"_s},
        {u"m"_s, -1, u"2024/3/31"_s, u"2024/02/29"_s},
        {u"m"_s, 13, u"2024/1/15 10:00"_s, u"2025/02/15 10:00:00"_s},
        {u"q"_s, 1, u"2024/11/30"_s, u"2025/02/28"_s},
        {u"yyyy"_s, 1, u"2024/2/29"_s, u"2025/02/28"_s},
        {u"yyyy"_s, -4, u"2024/2/29"_s, u"2020/02/29"_s},
        {u"d"_s, 1, u"2024/12/31"_s, u"2025/01/01"_s},
        {u"y"_s, -1, u"2024/3/1"_s, u"2024/02/29"_s},
        {u"w"_s, 2, u"2024/1/1"_s, u"2024/01/03"_s},
        {u"ww"_s, 2, u"2024/1/1"_s, u"2024/01/15"_s},
        {u"h"_s, 1, u"2024/1/31 23:30"_s, u"2024/02/01 0:30:00"_s},
        {u"h"_s, -1, u"2024/1/1"_s, u"2023/12/31 23:00:00"_s},
        {u"n"_s, 90, u"23:00"_s, u"1899/12/31 0:30:00"_s}, // a time alone moves off day zero
        {u"s"_s, -1, u"2024/1/1"_s, u"2023/12/31 23:59:59"_s},
        {u"d"_s, 0, u"9:00"_s, u"9:00:00"_s},
    };
    // A time alone sits on day zero, 1899/12/30: 23:00 plus 90 minutes becomes 1899/12/31 0:30,
    // while adding 0 days leaves it a time alone.
    for (const Case& c : cases) {
        const auto unit = UnitFromCode(c.unit);
        ASSERT_TRUE(unit.has_value()) << c.unit.toStdString();
        const auto moved = AddUnits(M(c.from), *unit, c.amount);
        ASSERT_TRUE(moved.has_value()) << c.from.toStdString();
        EXPECT_EQ(MomentText(*moved), c.to) << c.unit.toStdString() << " " << c.amount;
    }
    EXPECT_FALSE(UnitFromCode(u"x").has_value());
    EXPECT_FALSE(UnitFromCode(u"D").has_value()); // codes are lower case
    // Past the last day, and amounts whose units overflow, are no moment.
    EXPECT_FALSE(AddUnits(M(u"9999/12/31"_s), Unit::Day, 1).has_value());
    EXPECT_FALSE(AddUnits(M(u"100/1/1"_s), Unit::Second, -1).has_value());
    // Amounts this large must be refused, not wrapped. A quarter is three months, so even
    // INT64_MAX / 2 quarters is more months than an int64 holds.
    EXPECT_FALSE(AddUnits(M(u"2024/1/1"_s), Unit::Second, INT64_MAX).has_value());
    EXPECT_FALSE(AddUnits(M(u"2024/1/1"_s), Unit::Week, INT64_MIN).has_value());
    EXPECT_FALSE(AddUnits(M(u"2024/1/1"_s), Unit::Quarter, INT64_MAX / 2).has_value());
}

// The count is how many unit boundaries lie between the two moments, negative when to is earlier,
// not how many whole units elapsed: 2023/12/31 to 2024/1/1 crosses one new year though a day
// apart. Only "w" counts whole weeks, 13 days making 1, while "ww" counts Sundays crossed.
TEST(Dates, CountingBoundariesCrossed) {
    struct Case {
        QString unit;
        QString from;
        QString to;
        qint64 count;
    };
    const Case cases[] = {
        {u"yyyy"_s, u"2023/12/31"_s, u"2024/1/1"_s, 1}, // one new year, one day apart
        {u"yyyy"_s, u"2024/1/1"_s, u"2024/12/31"_s, 0},
        {u"q"_s, u"2024/3/31"_s, u"2024/4/1"_s, 1},
        {u"m"_s, u"2024/1/31"_s, u"2024/2/1"_s, 1},
        {u"m"_s, u"2024/3/1"_s, u"2023/1/31"_s, -14},
        {u"d"_s, u"2024/1/1 23:59"_s, u"2024/1/2 0:01"_s, 1},
        {u"d"_s, u"2024/3/1"_s, u"2024/2/1"_s, -29},
        {u"w"_s, u"2024/1/1"_s, u"2024/1/14"_s, 1}, // whole weeks
        {u"w"_s, u"2024/1/14"_s, u"2024/1/1"_s, -1},
        {u"ww"_s, u"2024/1/6"_s, u"2024/1/7"_s, 1},  // Saturday to Sunday
        {u"ww"_s, u"2024/1/7"_s, u"2024/1/13"_s, 0}, // Sunday to Saturday
        {u"h"_s, u"10:59:59"_s, u"11:00:00"_s, 1},
        {u"h"_s, u"2024/1/1 0:30"_s, u"2023/12/31 23:59"_s, -1},
        {u"n"_s, u"2024/1/1"_s, u"2024/1/2"_s, 1440},
        {u"s"_s, u"23:59:59"_s, u"2024/1/1"_s, 3'913'142'401},
    };
    // The "s" case traced: from 23:59:59 on day zero, 1899/12/30, it is 1 s to 1899/12/31, then
    // 45,291 days of 86,400 s to 2024/1/1, making 3,913,142,400 + 1.
    for (const Case& c : cases) {
        const auto unit = UnitFromCode(c.unit);
        ASSERT_TRUE(unit.has_value());
        EXPECT_EQ(CountBoundaries(*unit, M(c.from), M(c.to)), c.count)
            << c.unit.toStdString() << " " << c.from.toStdString() << " " << c.to.toStdString();
    }
}

// Weekdays run from Sunday as 1 to Saturday as 7; WeekdayName takes that number, true asks for the
// one-character form, and a number out of range gives an empty string.
TEST(Dates, Weekdays) {
    EXPECT_EQ(WeekdayNumber(QDate(2024, 1, 7)), 1); // Sunday
    EXPECT_EQ(WeekdayNumber(QDate(2024, 1, 13)), 7);
    EXPECT_EQ(WeekdayName(1), u"日曜日"_s);
    EXPECT_EQ(WeekdayName(7, true), u"土"_s);
    EXPECT_EQ(WeekdayName(8), QString());
}

// --- the format notation --------------------------------------------------------------------

TEST(Dates, FormatNotation) {
    // A Friday in 令和 6, afternoon, so the 12-hour forms write 1 PM.
    const Moment friday = M(u"2024/1/5 13:02:03"_s);
    // Hour 0, which the 12-hour forms write as 12.
    const Moment morning = M(u"1989/1/7 0:07:09"_s); // the last day of 昭和
    struct Case {
        Moment moment;
        QString format;
        QString written;
    };
    // "ddddd" and "dddddd" write the short and long date, "ttttt" the time, "c" both. "w ww q y"
    // is weekday 6 (Sunday being 1), week 1, quarter 1, day of year 5. "g" letters write the era
    // and "e" its year, the day after 昭和64 being 平成1. Quoted text and a backslash keep letters as
    // they are.
    const Case cases[] = {
        {friday, u"yyyy/mm/dd"_s, u"2024/01/05"_s},
        {friday, u"yy/m/d"_s, u"24/1/5"_s},
        {friday, u"YYYY年M月D日"_s, u"2024年1月5日"_s},
        {friday, u"hh:mm:ss"_s, u"13:02:03"_s}, // m after an hour is minutes
        {friday, u"h時n分s秒"_s, u"13時2分3秒"_s},
        {friday, u"m:ss"_s, u"2:03"_s}, // m before a second is minutes
        {friday, u"mm"_s, u"01"_s},
        {friday, u"mmmm"_s, u"1月"_s},
        {friday, u"oooo"_s, u"1月"_s},
        {friday, u"aaa"_s, u"金"_s},
        {friday, u"(aaaa)"_s, u"(金曜日)"_s},
        {friday, u"ddd dddd"_s, u"金 金曜日"_s},
        {friday, u"ddddd"_s, u"2024/01/05"_s},
        {friday, u"dddddd"_s, u"2024年1月5日"_s},
        {friday, u"w ww q y"_s, u"6 1 1 5"_s},
        {M(u"2024/1/7"_s), u"ww"_s, u"2"_s}, // the second week starts on Sunday
        {friday, u"ggg e年"_s, u"令和 6年"_s},
        {friday, u"gge"_s, u"令6"_s},
        {friday, u"gee"_s, u"R06"_s},
        {morning, u"gggee"_s, u"昭和64"_s},
        {M(u"1989/1/8"_s), u"ggge"_s, u"平成1"_s},
        {M(u"1800/1/1"_s), u"ggge"_s, u"1800"_s}, // before the eras: the year itself
        {friday, u"h:nn AM/PM"_s, u"1:02 PM"_s},
        {morning, u"hh:nn am/pm"_s, u"12:07 am"_s},
        {friday, u"A/P h"_s, u"P 1"_s},
        {friday, u"AMPM h時"_s, u"午後 1時"_s},
        {morning, u"ampmh時"_s, u"午前12時"_s},
        {friday, u"ttttt"_s, u"13:02:03"_s},
        {friday, u"c"_s, u"2024/01/05 13:02:03"_s},
        {friday, u"\"dd\" \\d d"_s, u"dd d 5"_s},
        {friday, u"yyyy-mm-dd"_s, u"2024-01-05"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMoment(c.moment, c.format), c.written) << c.format.toStdString();
}

} // namespace
