/*
 * Tests the text-and-number helpers in kvs::num against tables of cases. These cover which texts
 * count as numbers and what they parse to, reading a leading number, rounding half to even, and
 * narrowing to 16-, 32- and 64-bit integers. They also cover snapping a value to its written
 * decimal, formatting doubles and floats, and folding full-width characters to half-width. Most
 * tests walk a local array and tag each failure with its input, passed through Str so gtest prints
 * readable text. IsNumeric, Parsed and ToNumber are checked on the same inputs, which pins down
 * that a text can be numeric yet have no value. The locale test restores LC_NUMERIC before it can
 * fail or skip.
 */
#include "text/numerics.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace kvs::num;
using namespace Qt::Literals::StringLiterals;

// Infinity and NaN used as table inputs and expected results. NaN never compares equal, so NaN
// cases are checked with std::isnan rather than EXPECT_EQ.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Converts to UTF-8 std::string so gtest can print the text in failure messages and compare
// formatted output against char literals.
std::string Str(const QString& s) {
    return s.toStdString();
}

// The value of a numeric text, as the optional it stands for.
std::optional<double> Parsed(QStringView text) {
    // The result is returned as std::optional<double>, so EXPECT_EQ can compare it against nullopt
    // or a plain double and print either side.
    return ParseNumber(text);
}

// --- a number or none ---------------------------------------------------------------------------

TEST(MaybeNumber, NoneIsNoNumberAnyValueMakes) {
    EXPECT_FALSE(MaybeNumber());
    EXPECT_FALSE(MaybeNumber(std::nullopt));
    EXPECT_EQ(MaybeNumber().value_or(7), 7);
    for (const double value : {0.0, -0.0, 1.5, -1e300, kInf, -kInf}) {
        const MaybeNumber n(value);
        ASSERT_TRUE(n);
        // Compares bit patterns rather than values, so -0.0 must come back as -0.0. A double
        // EXPECT_EQ would treat it as equal to 0.0.
        EXPECT_EQ(std::bit_cast<quint64>(*n), std::bit_cast<quint64>(value));
    }
    EXPECT_TRUE(std::isnan(*MaybeNumber(kNaN)));
    // A NaN with the very bits of none is still a number: the plain NaN.
    const double none = std::bit_cast<double>(std::bit_cast<quint64>(*MaybeNumber()));
    const MaybeNumber nan(none);
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

// --- the numeric-text test and its value ----------------------------------------------------

TEST(Numeric, AcceptedTextsAndTheirValues) {
    struct Case {
        QString text;
        double value;
    };
    // Each text must be numeric, parse to the value and convert to it. "0e99999999999999999999"
    // shows that a zero mantissa makes a huge exponent harmless. "(5）" shows the two parentheses
    // may differ in width.
    const Case cases[] = {
        {u"0"_s, 0},
        {u"5"_s, 5},
        {u"007"_s, 7},
        {u"-5"_s, -5},
        {u"+5"_s, 5},
        {u"1.5"_s, 1.5},
        {u"1."_s, 1},
        {u".5"_s, 0.5},
        {u"-.5"_s, -0.5},
        {u"+.25"_s, 0.25},
        {u"0.1"_s, 0.1},
        {u"1e3"_s, 1000},
        {u"1E3"_s, 1000},
        {u"1e+3"_s, 1000},
        {u"1.5e-2"_s, 0.015},
        {u".5e1"_s, 5},
        {u"1.e2"_s, 100},
        {u"-2.5E+1"_s, -25},
        {u"123456789012345678"_s, 123456789012345678.0}, // correctly rounded
        {u"1e-400"_s, 0},                                // underflow is still a number
        {u"0e99999999999999999999"_s, 0},
        // Half-width blanks around the whole text.
        {u" 5"_s, 5},
        {u"5 "_s, 5},
        {u"   -2.5   "_s, -2.5},
        // Full-width digits, signs, point and exponent, also mixed with half-width ones.
        {u"１２３"_s, 123},
        {u"－１．５"_s, -1.5},
        {u"＋７"_s, 7},
        {u"１ｅ３"_s, 1000},
        {u"２Ｅ－１"_s, 0.2},
        {u"1２.５"_s, 12.5},
        // Parentheses: negative.
        {u"(5)"_s, -5},
        {u"（5）"_s, -5},
        {u"（５）"_s, -5},
        {u"( 5 )"_s, -5},
        {u" (1.5e2) "_s, -150},
        {u"(.5)"_s, -0.5},
        {u"(5）"_s, -5},
    };
    // All three entry points must agree on every accepted text. A mismatch in any one reports that
    // text alone.
    for (const Case& c : cases) {
        EXPECT_TRUE(IsNumeric(c.text)) << Str(c.text);
        EXPECT_EQ(Parsed(c.text), std::optional<double>(c.value)) << Str(c.text);
        EXPECT_EQ(ToNumber(c.text), c.value) << Str(c.text);
    }
}

TEST(Numeric, RejectedTexts) {
    // Rejected texts must fail both IsNumeric and Parsed. Half-width blanks are allowed only
    // around the whole text, never between the sign and the digits. Only one sign is allowed, and
    // no grouping commas or radix prefixes. The final case appends a NUL character, which counts
    // as a trailing character rather than ending the text.
    const QString cases[] = {
        u""_s,
        u" "_s,
        u"   "_s,
        u"-"_s,
        u"+"_s,
        u"."_s,
        u"-."_s,
        u"+-5"_s,
        u"--5"_s,
        u"- 5"_s,
        u"5-"_s,
        u"1.2.3"_s,
        u"1,000"_s,
        u"１，０００"_s,
        u"&H10"_s,
        u"&h10"_s,
        u"&O17"_s,
        u"0x10"_s,
        u"1e"_s,
        u"1e+"_s,
        u"1E-"_s,
        u"e5"_s,
        u".e5"_s,
        u"1e5.5"_s,
        u"1e 5"_s,
        u"1d3"_s,
        u"1 2"_s,
        u"abc"_s,
        u"5abc"_s,
        u"30度"_s,
        u"inf"_s,
        u"-inf"_s,
        u"Infinity"_s,
        u"nan"_s,
        u"NaN"_s,
        // Full-width blanks are not blanks here.
        u"\u30005"_s,
        u"5\u3000"_s,
        // Tabs and line breaks are not blanks either.
        u"\t5"_s,
        u"5\n"_s,
        // Parentheses take an unsigned number only.
        u"( -5)"_s,
        u"(-5)"_s,
        u"(+5)"_s,
        u"-(5)"_s,
        u"()"_s,
        u"( )"_s,
        u"(5"_s,
        u"5)"_s,
        u"((5))"_s,
        u"(5)5"_s,
        QString(QChar(u'5')) + QChar(u'\0'),
    };
    for (const QString& text : cases) {
        EXPECT_FALSE(IsNumeric(text)) << Str(text);
        EXPECT_EQ(Parsed(text), std::nullopt) << Str(text);
    }
}

// Texts here are well formed but their value lies outside the double range. IsNumeric still
// accepts them, Parsed gives none, and ToNumber saturates to a signed infinity. "(1e999)" gives
// -inf because the parentheses negate.
TEST(Numeric, TextBeyondTheDoubleRangeIsNumericWithoutAValue) {
    const QString zeros(400, u'0');
    struct Case {
        QString text;
        double toNumber;
    };
    const Case cases[] = {
        // Too large an exponent.
        {u"1e999"_s, kInf},
        {u"-1e999"_s, -kInf},
        {u"(1e999)"_s, -kInf},
        {u"1e99999999999999999999"_s, kInf},
        // Too many digits, or both.
        {u"1"_s + zeros, kInf},
        {u"0.000"_s + zeros + u"1e800"_s, kInf},
        // Just past the largest double.
        {u"1.8e308"_s, kInf},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsNumeric(c.text)) << Str(c.text);
        EXPECT_EQ(Parsed(c.text), std::nullopt) << Str(c.text);
        EXPECT_EQ(ToNumber(c.text), c.toNumber) << Str(c.text);
    }
    // Long texts that are in range.
    EXPECT_EQ(Parsed(zeros + u"12.5"_s), 12.5);
    EXPECT_EQ(Parsed(u"0."_s + zeros + u"1e401"_s), 1.0);
    EXPECT_EQ(Parsed(u"1"_s + zeros + u"e-400"_s), 1.0);
    // The largest finite double and the smallest denormal are still in range. 4.9e-324 rounds to
    // denorm_min rather than to zero or none.
    EXPECT_EQ(Parsed(u"1.7976931348623157e308"_s), std::numeric_limits<double>::max());
    EXPECT_EQ(Parsed(u"4.9e-324"_s), std::numeric_limits<double>::denorm_min());
}

// --- leading number ----------------------------------------------------------------------------

TEST(Numeric, LeadingNumber) {
    struct Case {
        QString text;
        double value;
    };
    // LeadingNumber skips leading blanks and reads the longest prefix that forms a number, giving
    // 0 when there is none. An exponent with no digits is dropped, so "1e+" gives 1. Parentheses,
    // tabs and radix prefixes are not read. An out-of-range prefix gives infinity rather than
    // none.
    const Case cases[] = {
        {u"30度"_s, 30},
        {u"  -2.5kg"_s, -2.5},
        {u"abc"_s, 0},
        {u""_s, 0},
        {u"1e3x"_s, 1000},
        {u"1e"_s, 1},
        {u"1e+"_s, 1},
        {u"1ex"_s, 1},
        {u"1e-2m"_s, 0.01},
        {u"1.5.3"_s, 1.5},
        {u"12abc34"_s, 12},
        {u"1,000"_s, 1},
        {u"1 000"_s, 1},
        {u"-"_s, 0},
        {u"+"_s, 0},
        {u"."_s, 0},
        {u"-.x"_s, 0},
        {u"-.5x"_s, -0.5},
        {u"5."_s, 5},
        {u".5e1m"_s, 5},
        {u"1.e2"_s, 100},
        {u"- 5"_s, 0},
        {u"e5"_s, 0},
        {u"&H10"_s, 0},
        {u"(5)"_s, 0},
        {u"x5"_s, 0},
        {u"\t5"_s, 0},
        // Narrowed before reading: full-width digits, signs, point, exponent and blanks.
        {u"１０個"_s, 10},
        {u"\u3000 \u3000１０個"_s, 10},
        {u"－１．５ｍ"_s, -1.5},
        {u"＋３"_s, 3},
        {u"２ｅ２点"_s, 200},
        {u"1e999x"_s, kInf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingNumber(c.text), c.value) << Str(c.text);
    }
}

// ToNumber reads a numeric text whole, with parentheses meaning negative, and otherwise falls back
// to its leading number. "( -5)" is not numeric and begins with "(", so it gives 0. "-5)" is not
// numeric either, but its leading "-5" is read.
TEST(Numeric, ToNumberReadsNumericTextWholeAndOtherTextByItsLeadingNumber) {
    EXPECT_EQ(ToNumber(u"(5)"_s), -5);
    EXPECT_EQ(ToNumber(u"（２）"_s), -2);
    EXPECT_EQ(ToNumber(u" 1e3 "_s), 1000);
    EXPECT_EQ(ToNumber(u"30度"_s), 30);
    EXPECT_EQ(ToNumber(u"( -5)"_s), 0);
    EXPECT_EQ(ToNumber(u"-5)"_s), -5);
    EXPECT_EQ(ToNumber(u"abc"_s), 0);
}

// --- rounding and narrowing conversions -------------------------------------------------------

TEST(Numeric, RoundHalfEven) {
    struct Case {
        double in;
        double out;
    };
    // Exact halves go to the even neighbour on both sides of zero, and anything off a half goes to
    // the nearest integer. 4503599627370495.5 lies midway between 4503599627370495 and
    // 4503599627370496, so it picks 4503599627370496, the even one.
    const Case cases[] = {
        {0, 0},
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999999999999996, 2},
        {2.5000000000000004, 3},
        {0.49999999999999994, 0}, // floor(v + 0.5) would give 1
        {-0.49999999999999994, 0},
        {1.4, 1},
        {1.6, 2},
        {-1.4, -1},
        {-1.6, -2},
        {4503599627370495.5, 4503599627370496}, // 2^52 - 0.5
        {4503599627370494.5, 4503599627370494},
        {9007199254740993.0, 9007199254740992}, // not representable: already 2^53
        {1e300, 1e300},
        {-1e300, -1e300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    }
    // Rounding -0.5 must keep the sign and give -0.0. The table's EXPECT_EQ cannot see this
    // because -0.0 equals 0.
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.5)));
    EXPECT_EQ(RoundHalfEven(kInf), kInf);
    EXPECT_EQ(RoundHalfEven(-kInf), -kInf);
    EXPECT_TRUE(std::isnan(RoundHalfEven(kNaN)));
}

TEST(Numeric, ToInt16) {
    struct Case {
        double in;
        std::optional<qint16> out;
    };
    // Rounding happens before the range check. 32767.5 rounds to the even 32768 and is rejected,
    // while -32768.5 rounds to the even -32768 and fits. -32768.6 rounds to -32769 and fails.
    // Infinities and NaN give none.
    const Case cases[] = {
        {0, 0},
        {2.5, 2},
        {-2.5, -2},
        {32767, 32767},
        {32767.4, 32767},
        {32766.5, 32766},
        {32767.5, std::nullopt}, // rounds to 32768
        {32768, std::nullopt},
        {-32768, -32768},
        {-32768.5, -32768}, // -32768 is even
        {-32767.5, -32768},
        {-32768.6, std::nullopt},
        {-32769.5, std::nullopt},
        {1e10, std::nullopt},
        {-1e300, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
        {kNaN, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToInt16(c.in), c.out) << c.in;
}

TEST(Numeric, ToInt32) {
    struct Case {
        double in;
        std::optional<qint32> out;
    };
    // The same rule at the 32-bit bounds. 2147483647.5 rounds to the even 2147483648, just out of
    // range, and -2147483648.5 rounds to the even -2147483648, just in range.
    const Case cases[] = {
        {-0.5, 0},
        {1.5, 2},
        {2147483647, 2147483647},
        {2147483646.5, 2147483646},
        {2147483647.4, 2147483647},
        {2147483647.5, std::nullopt},
        {2147483648, std::nullopt},
        {-2147483648.0, std::numeric_limits<qint32>::min()},
        {-2147483648.5, std::numeric_limits<qint32>::min()},
        {-2147483648.6, std::nullopt},
        {-2147483649.0, std::nullopt},
        {1e20, std::nullopt},
        {kInf, std::nullopt},
        {kNaN, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToInt32(c.in), c.out) << c.in;
}

TEST(Numeric, ToInt64) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    struct Case {
        double in;
        std::optional<qint64> out;
    };
    // Near ±2^63 the doubles are 1024 apart, so the largest accepted value is kMax - 1023. The
    // literal for kMax itself is 2^63 and is rejected. Exactly -2^63 fits, but the next double
    // below it does not.
    const Case cases[] = {
        {2.5, 2},
        {-3.5, -4},
        {9007199254740993.0, 9007199254740992},
        {9223372036854774784.0, kMax - 1023},  // largest double below 2^63
        {9223372036854775807.0, std::nullopt}, // the literal is 2^63
        {-9223372036854775808.0, kMin},
        {-9223372036854777856.0, std::nullopt}, // next double below -2^63
        {1e19, std::nullopt},
        {-1e19, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
        {kNaN, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::optional<qint64>(ToInt64(c.in)), c.out) << c.in;
}

// A value a hair off a decimal counts as that decimal; values that need all their digits
// (or are no number) are kept.
TEST(Numeric, WrittenValue) {
    // The next line proves that the raw product is not 234.5, so this check shows that real
    // snapping takes place. Results that need all their digits, such as 123456789012345 and
    // 1e-300, must come back unchanged, and a tiny value is not pulled to zero.
    EXPECT_EQ(WrittenValue(2.345 * 100), 234.5);
    EXPECT_NE(2.345 * 100, 234.5);
    EXPECT_EQ(WrittenValue(0.29 * 100), 29);
    EXPECT_EQ(WrittenValue(-0.1 - 0.2), -0.3);
    EXPECT_EQ(WrittenValue(123456789012345.0), 123456789012345.0);
    EXPECT_EQ(WrittenValue(1e-300), 1e-300);
    EXPECT_EQ(WrittenValue(0.0), 0.0);
    EXPECT_TRUE(std::isinf(WrittenValue(kInf)));
    EXPECT_TRUE(std::isnan(WrittenValue(kNaN)));
}

// --- number to text ---------------------------------------------------------------------------

TEST(Numeric, NumberToText) {
    struct Case {
        double in;
        const char* text;
    };
    // Output has at most 15 significant digits. Fixed notation is used from 0.00001 up to below
    // 1e15, and outside that range an E form with a signed exponent of at least two digits is
    // used. The form is chosen after rounding: 999999999999999.9 rounds to 1E+15, and the double
    // just below 0.00001 rounds up into fixed notation. Negative zero, infinities and NaN all
    // print "0".
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1, "-1"},
        {100, "100"},
        {100000, "100000"},
        {9, "9"},
        {10, "10"},
        {99, "99"},
        {101, "101"},
        {-10, "-10"},
        {-99, "-99"},
        {1234, "1234"},
        {-12345, "-12345"},
        {-999999999999999, "-999999999999999"},
        {4294967295, "4294967295"},
        {4294967296, "4294967296"},
        {-4294967296, "-4294967296"},
        {1.5, "1.5"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-2.0 / 3, "-0.666666666666667"},
        {10.0 / 3, "3.33333333333333"},
        {123.456, "123.456"},
        {1234567.891, "1234567.891"},
        {123456789012345, "123456789012345"},
        {999999999999999, "999999999999999"},
        {100000000000000, "100000000000000"},
        {1e15, "1E+15"},
        {999999999999999.9, "1E+15"}, // rounds up into the exponent form
        {1234567890123456, "1.23456789012346E+15"},
        {12345678901234567.0, "1.23456789012346E+16"},
        {-1.5e20, "-1.5E+20"},
        {1e21, "1E+21"},
        {1e100, "1E+100"},
        {1e300, "1E+300"},
        {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        {0.00001, "0.00001"},
        {0.000015, "0.000015"},
        {-0.0000123456789, "-0.0000123456789"},
        {0.00009999999999999999, "0.0001"},
        {std::nextafter(0.00001, 0.0), "0.00001"}, // rounds up into fixed notation
        {9.99e-6, "9.99E-06"},
        {1.5e-7, "1.5E-07"},
        {1e-7, "1E-07"},
        {-2.5e-10, "-2.5E-10"},
        {1e-300, "1E-300"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {kInf, "0"},
        {-kInf, "0"},
        {kNaN, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(NumberToText(c.in)), c.text) << c.in;
}

TEST(Numeric, SingleToText) {
    struct Case {
        float in;
        const char* text;
    };
    // Floats print with at most 7 significant digits. 9999999 stays fixed, but 12345678 needs
    // eight digits and switches to "1.234568E+07". Infinity prints "0", as with doubles.
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.1f, "0.1"},
        {0.1f + 0.2f, "0.3"},
        {1.0f / 3, "0.3333333"},
        {2.0f / 3, "0.6666667"},
        {-2.5f, "-2.5"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {12345678.0f, "1.234568E+07"},
        {16777216.0f, "1.677722E+07"},
        {1e10f, "1E+10"},
        {3.4028235e38f, "3.402823E+38"},
        {1e-5f, "0.00001"},
        {1.5e-7f, "1.5E-07"},
        {std::numeric_limits<float>::infinity(), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(SingleToText(c.in)), c.text) << c.in;
}

// The C locale's decimal point must not leak into the text.
TEST(Numeric, TextIsLocaleIndependent) {
    const char* const previous = std::setlocale(LC_NUMERIC, nullptr);
    // The locale name is copied because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string saved = previous ? previous : "C";
    bool switched = false;
    // Tries each decimal-comma locale in turn and stops at the first one the system accepts. If
    // none is installed, the checks below run in the current locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    }
    EXPECT_EQ(Str(NumberToText(1.5)), "1.5");
    EXPECT_EQ(Str(SingleToText(2.25f)), "2.25");
    EXPECT_EQ(Parsed(u"1.5"_s), 1.5);
    EXPECT_EQ(LeadingNumber(u"2.5x"_s), 2.5);
    // Restoring before FAIL or GTEST_SKIP ensures that neither exit leaves a decimal-comma locale
    // in place for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // Where the tests must cover it (scripts/test installs the locale), a missing locale fails.
    if (!switched && qEnvironmentVariableIsSet("QUILLMOR_REQUIRE_LOCALES"))
        FAIL() << "no locale with a decimal comma installed (scripts/setup-debian makes one)";
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
}

// --- narrowing ----------------------------------------------------------------------------------

TEST(Numeric, NarrowDigits) {
    struct Case {
        QString in;
        QString out;
    };
    // The tests fix the mapping as U+FF01 to U+FF5E onto U+0021 to U+007E, plus U+3000 onto a
    // space. Neighbours just outside that range, the full-width yen sign, half-width katakana and
    // non-Latin letters must pass through unchanged.
    const Case cases[] = {
        {u""_s, u""_s},
        {u"０１２３４５６７８９"_s, u"0123456789"_s},
        {u"－＋．ｅＥ"_s, u"-+.eE"_s},
        {u"ＡＢＣｘｙｚ"_s, u"ABCxyz"_s},
        {u"！～（）"_s, u"!~()"_s}, // U+FF01 and U+FF5E, the ends of the range
        {u"\u3000a\u3000"_s, u" a "_s},
        {u"１0個"_s, u"10個"_s},
        // Outside the range: unchanged.
        {u"あア漢ｱﾞ"_s, u"あア漢ｱﾞ"_s},
        {u"\uFF00\uFF5F\uFFE5\uFF61"_s, u"\uFF00\uFF5F\uFFE5\uFF61"_s},
        {u"abc 123"_s, u"abc 123"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(NarrowDigits(c.in)), Str(c.out)) << Str(c.in);
}

} // namespace
