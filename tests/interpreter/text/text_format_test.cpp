/*
 * Checks kvs::FormatValue against tables of a value, a format and the text expected, or no result
 * at all. Each table feeds the Formatting fixture through INSTANTIATE_TEST_SUITE_P, so every row
 * runs as its own test, and PrintTo names the value and format in a failure. Numbers, dates and
 * texts sit in separate tables.
 */
#include "text/text_format.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

struct FormatCase {
    QString value;
    QString format;
    // std::nullopt means FormatValue must give no result, as for the year of serial 1e9, which
    // lies past the calendar.
    std::optional<QString> expected;
};

// GoogleTest finds this by argument-dependent lookup in the same namespace; without it a failing
// row would be shown only as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.value.toStdString() << " / " << c.format.toStdString();
}

class Formatting : public testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, GivesTheFormattedValue) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(kvs::FormatValue(c.value, c.format), c.expected);
}

// A trailing comma divides by a thousand per comma: 1234567 under "#,##0," is 1234.567, rounded to
// "1,235"; under "0,," it is 1.234567, giving "1".
const FormatCase kNumbers[] = {
    {u"1234.5"_s, u"#,##0.00"_s, u"1,234.50"_s},
    {u"2.5"_s, u"0"_s, u"3"_s}, // half away from zero
    {u"-2.5"_s, u"0"_s, u"-3"_s},
    {u"1.005"_s, u"0.00"_s, u"1.01"_s}, // rounded on the decimal digits
    {u"0.5"_s, u"#.##"_s, u".5"_s},
    {u"0"_s, u"#"_s, u""_s},
    {u"5"_s, u"000"_s, u"005"_s},
    {u"1234567"_s, u"000-0000"_s, u"123-4567"_s},
    {u"12"_s, u"000-0000"_s, u"000-0012"_s},
    {u"1234567"_s, u"#,##0,"_s, u"1,235"_s},
    {u"1234567"_s, u"0,,"_s, u"1"_s},
    {u"0.256"_s, u"0.0%"_s, u"25.6%"_s},
    {u"1234.5"_s, u"0.00E+00"_s, u"1.23E+03"_s},
    {u"0.00012"_s, u"0.0E-0"_s, u"1.2E-4"_s},
    {u"99999"_s, u"0.0E+0"_s, u"1.0E+5"_s}, // rounding carries into the exponent
    {u"-5"_s, u"0;(0)"_s, u"(5)"_s},
    {u"0"_s, u"0;(0);ゼロ"_s, u"ゼロ"_s},
    {u"-5"_s, u"0;;"_s, u"-5"_s},
    {u"-0.001"_s, u"0.00"_s, u"0.00"_s},
    {u"5"_s, u"\\#0"_s, u"#5"_s},
    {u"5"_s, u"0\"円\""_s, u"5円"_s},
    {u"1234"_s, u"\\\\#,##0"_s, u"\\1,234"_s},
    {u"1e20"_s, u"0"_s, u"100000000000000000000"_s},
    {u"%d%s"_s, u"0"_s, u"%d%s"_s}, // a text under a numeric format stays as it is
    {u"1234.5"_s, u"Standard"_s, u"1,234.50"_s},
    {u"-1234.5"_s, u"Currency"_s, u"-\\1,235"_s},
    {u"0"_s, u"Yes/No"_s, u"No"_s},
};
INSTANTIATE_TEST_SUITE_P(Numbers, Formatting, testing::ValuesIn(kNumbers));

// A number is read as a serial date: the whole part 45296 is 2024/01/05, and the fraction .5 is
// half a day, so 12:00.
const FormatCase kDates[] = {
    {u"2024/1/5 13:04:09"_s, u"yyyy/mm/dd hh:nn:ss"_s, u"2024/01/05 13:04:09"_s},
    {u"2024/1/5"_s, u"yyyy年m月d日(aaa)"_s, u"2024年1月5日(金)"_s},
    {u"2024-01-05"_s, u"dddd"_s, u"金曜日"_s},
    {u"2024/1/5 13:04:09"_s, u"h:mm"_s, u"13:04"_s}, // m after an hour is the minutes
    {u"2024/1/5 13:04:09"_s, u"hh:mm AM/PM"_s, u"01:04 PM"_s},
    {u"0:30"_s, u"h:nn ampm"_s, u"12:30 午前"_s},
    {u"45296.5"_s, u"yyyy/mm/dd hh:nn"_s, u"2024/01/05 12:00"_s}, // a serial number
    {u"2024/1/6"_s, u"ww w"_s, u"1 7"_s}, // 1 January 2024 is a Monday: Sunday 7th
    {u"2024/1/7"_s, u"ww w"_s, u"2 1"_s}, // starts week 2
    {u"2024/5/1"_s, u"q y"_s, u"2 122"_s},
    {u"2019/5/1"_s, u"ggge年"_s, u"令和1年"_s},
    {u"2019/4/30"_s, u"gg ee"_s, u"平 31"_s},
    {u"2024/1/5"_s, u"c"_s, u"2024/01/05"_s},
    {u"2024/1/5 1:02:03"_s, u"c"_s, u"2024/01/05 1:02:03"_s},
    {u"2024/1/5"_s, u"Long Date"_s, u"2024年1月5日"_s},
    {u"1e9"_s, u"yyyy"_s, std::nullopt}, // past the calendar
    {u"abc"_s, u"yyyy"_s, u"abc"_s},
};
INSTANTIATE_TEST_SUITE_P(Dates, Formatting, testing::ValuesIn(kDates));

// "@" fills from the right, so "abc" in five places becomes "  abc"; "!" fills from the left; a
// longer text is never cut.
const FormatCase kTexts[] = {
    {u"abc"_s, u">"_s, u"ABC"_s},         {u"abc"_s, u"@@@@@"_s, u"  abc"_s},
    {u"abc"_s, u"!@@@@@"_s, u"abc  "_s},  {u"abc"_s, u"&&&&&"_s, u"abc"_s},
    {u"abcdef"_s, u"@@@"_s, u"abcdef"_s}, {u"0312345678"_s, u"@@-@@@@-@@@@"_s, u"03-1234-5678"_s},
    {u""_s, u"@;(なし)"_s, u"(なし)"_s},  {u"abc"_s, u""_s, u"abc"_s},
};
INSTANTIATE_TEST_SUITE_P(Texts, Formatting, testing::ValuesIn(kTexts));

} // namespace
