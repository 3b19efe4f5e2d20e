/*
 * Formats a value given as text by a format string. FormatValue sends the sixteen named formats to
 * NamedFormat; any other format is cut into ";" sections, and the characters of the first section
 * choose between date, number and text output. Numbers come from num::ParseNumber and become a
 * Decimal digit string, which is rounded and then placed into the tokens that ReadNumeric reads
 * from a section. Dates are either a serial day count from 1899-12-30 or text read by
 * ParseDateTime, and FormatDate renders them; text goes through FormatText's "@" and "&"
 * placeholders. An empty optional means a number could not be turned into a date in range.
 */
#include "text/text_format.h"

#include "text/numerics.h"

#include <QDate>

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace kvs {
namespace {

// ---- Sections

// The format cut at ";" outside quotes and after "\".
QStringList Sections(const QString& format) {
    // A "\" skips the next character, so an escaped ";" does not cut. Inside quotes neither "\"
    // nor ";" counts, so `0;"a;b"` gives the sections `0` and `"a;b"`.
    QStringList sections;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\')
            ++i;
        else if (c == u';') {
            sections.append(format.sliced(start, i - start));
            start = i + 1;
        }
    }
    // The last section is always appended, even when empty, so the list is never empty: "0;" gives
    // "0" and "". FormatValue relies on sections[0].
    sections.append(format.sliced(qMin(start, format.size())));
    return sections;
}

// What the characters of a format outside literals ask for.
struct FormatKinds {
    bool digits = false; // 0 #
    bool date = false;   // date and time parts
    bool text = false;   // @ & < > !
};

// Case-insensitive test of whether `what` starts at index `at`; `at` must not exceed the text's
// size.
bool StartsWithFolded(QStringView text, qsizetype at, QStringView what) {
    return text.sliced(at).startsWith(what, Qt::CaseInsensitive);
}

// Only characters outside quotes and not escaped count. A lone "a" or "t" marks nothing, and "e"
// and "E" are not among the date letters, so the exponent of "0.00E+00" leaves date false.
FormatKinds KindsOf(QStringView format) {
    FormatKinds kinds;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const char16_t c = format[i].unicode();
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        switch (c) {
        case u'0':
        case u'#':
            kinds.digits = true;
            break;
        case u'@':
        case u'&':
        case u'<':
        case u'>':
        case u'!':
            kinds.text = true;
            break;
        case u'a':
        case u'A':
            if (StartsWithFolded(format, i, u"aaa") || StartsWithFolded(format, i, u"am/pm") ||
                StartsWithFolded(format, i, u"a/p") || StartsWithFolded(format, i, u"ampm"))
                kinds.date = true;
            break;
        case u't':
        case u'T':
            if (StartsWithFolded(format, i, u"ttttt")) kinds.date = true;
            break;
        default:
            if (QStringView(u"yYmMdDhHnNsSwWqQcCgG").contains(QChar(c))) kinds.date = true;
            break;
        }
    }
    return kinds;
}

// ---- Numbers

// A number's decimal digits: value = 0.d1d2d3... x 10^point (no leading zero digit unless
// the value is 0, which has no digits).
struct Decimal {
    // ASCII digits with no trailing zeros. For example, 12.5 is "125" with point 2, and 0.05 is
    // "5" with point -1.
    QByteArray digits;
    int point = 0;
};

// The 15 significant digits of a finite non-negative value.
Decimal DecimalOf(double v) {
    // Precondition: v is finite and non-negative. Zero returns no digits and point 0.
    Decimal d;
    if (v == 0) return d;
    char buffer[32];
    // Precision 14 in scientific form yields 15 significant digits. 12.5 becomes
    // "1.25000000000000e+01"; the mantissa digits are kept without the "." and the exponent 1
    // gives point 2. The trailing zeros are then chopped, leaving "125".
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 14);
    const std::string_view text(buffer, size_t(written.ptr - buffer));
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits.append(text[i]);
    int exponent = 0;
    // The "+" of the exponent is skipped because std::from_chars does not accept a leading plus
    // sign.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(),
                    exponent);
    d.point = exponent + 1;
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

// Rounds half away from zero to `keep` digits after the decimal point.
void RoundTo(Decimal& d, int keep) {
    // cut is the index of the first digit dropped. Example: "125" with point 2 and keep 0 gives
    // cut 2; the '5' rounds up, so "12" becomes "13". Carries run through nines: "995" with point
    // 2 gives "100" with point 3, chopped to "1" (100). When cut is negative, the first dropped
    // place holds an implicit zero, so the value becomes zero, as 0.06 (point -1) does with keep
    // 0.
    const qsizetype cut = qsizetype(d.point) + keep;
    if (cut >= d.digits.size()) return;
    if (cut < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[cut] >= '5';
    d.digits.truncate(cut);
    if (up) {
        qsizetype i = cut - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0)
            ++d.digits[i];
        else {
            d.digits.prepend('1');
            ++d.point;
        }
    }
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    // An empty digit string is zero. Resetting point keeps zero's form unique, and FormatNumber
    // tests for zero with digits.isEmpty().
    if (d.digits.isEmpty()) d.point = 0;
}

// The digits before the point ("" for none) and the first `count` after it.
QString IntegerDigits(const Decimal& d) {
    // Places past the stored digits are filled with '0', so "1" with point 3 gives "100". A point
    // of zero or less gives "".
    QString out;
    for (int i = 0; i < d.point; ++i)
        out.append(QChar(i < d.digits.size() ? char16_t(d.digits[i]) : u'0'));
    return out;
}
QString FractionDigits(const Decimal& d, int count) {
    QString out;
    for (int i = 0; i < count; ++i) {
        // Places before the first digit (at < 0) and past the last digit are '0', so "5" with
        // point -1 and count 3 gives "050".
        const qsizetype at = qsizetype(d.point) + i;
        out.append(QChar(at >= 0 && at < d.digits.size() ? char16_t(d.digits[at]) : u'0'));
    }
    return out;
}

// A numeric section, read into its tokens.
struct NumericToken {
    // Exponent tokens belong to part 2 and hold two characters: the letter and its sign.
    enum Kind { Literal, Digit, Point, Exponent } kind;
    QString text;      // literal text; the exponent letter and sign
    bool zero = false; // a "0" placeholder
    int part = 0;      // 0 integer part, 1 fraction, 2 exponent
};

struct NumericFormat {
    std::vector<NumericToken> tokens;
    int integerPlaces = 0, fractionPlaces = 0, exponentPlaces = 0;
    // The minimum number of integer digits shown: "#0#" gives 2, "#,##0" gives 1.
    int integerZeros = 0;  // integer places from the first "0" on
    // Fraction digits past this count are trimmed when they are zero; "0.0#0#" gives 3.
    int fractionZeros = 0; // fraction places up to the last "0"
    // The count of "0" exponent placeholders, which is the minimum number of exponent digits.
    int exponentZeros = 0;
    // Set when a comma stands between two integer placeholders.
    bool grouping = false;
    // Counts the commas right after the last integer placeholder, before "." or the exponent or at
    // the end; "0,," divides by 1000000.
    int scaling = 0; // divisions by 1000
    // The number of "%" signs. Each multiplies the value by 100 and is also printed as literal
    // text.
    int percent = 0;
    bool exponent = false;
};

NumericFormat ReadNumeric(QStringView section) {
    NumericFormat f;
    int part = 0;
    int pendingCommas = 0; // commas after the last integer placeholder so far
    bool seenZero = false;
    // Adjacent literals of the same part merge into one token.
    const auto literal = [&](QStringView text) {
        if (!f.tokens.empty() && f.tokens.back().kind == NumericToken::Literal &&
            f.tokens.back().part == part)
            f.tokens.back().text.append(text);
        else
            f.tokens.push_back({NumericToken::Literal, text.toString(), false, part});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            // An unclosed quote runs to the end of the section.
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            literal(section.sliced(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'\\') {
            // A "\" at the very end of the section is dropped.
            if (i + 1 < section.size()) literal(section.sliced(++i, 1));
        } else if (c == u'0' || c == u'#') {
            const bool zero = c == u'0';
            f.tokens.push_back({NumericToken::Digit, QString(), zero, part});
            if (part == 0) {
                // A comma followed by another integer placeholder asks for grouping. "#,##0," both
                // groups and scales by 1000, because its last comma is still pending at the end.
                if (pendingCommas > 0) f.grouping = true;
                pendingCommas = 0;
                seenZero = seenZero || zero;
                ++f.integerPlaces;
                if (seenZero) ++f.integerZeros;
            } else if (part == 1) {
                ++f.fractionPlaces;
                if (zero) f.fractionZeros = f.fractionPlaces;
            } else {
                ++f.exponentPlaces;
                if (zero) ++f.exponentZeros;
            }
        } else if (c == u'.' && part == 0) {
            // Commas pending at the point scale the value, so "0,.00" divides by 1000.
            f.scaling += pendingCommas;
            pendingCommas = 0;
            part = 1;
            f.tokens.push_back({NumericToken::Point, QString(), false, part});
        } else if (c == u',' && part == 0) {
            // Commas before the first integer placeholder are neither printed nor counted.
            if (f.integerPlaces > 0) ++pendingCommas;
        } else if (c == u',') {
            // Commas in the fraction or the exponent are dropped.
            continue;
        } else if ((c == u'E' || c == u'e') && part < 2 && i + 1 < section.size() &&
                   (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            // This branch is reached only when "E" or "e" is followed by a sign and no exponent
            // was read yet; any other "E" falls to the literal branch.
            if (part == 0) f.scaling += pendingCommas;
            pendingCommas = 0;
            part = 2;
            f.exponent = true;
            f.tokens.push_back({NumericToken::Exponent, section.sliced(i, 2).toString(), false, 2});
            ++i;
        } else {
            if (c == u'%') ++f.percent;
            literal(section.sliced(i, 1));
        }
    }
    // Trailing commas scale the value only while still in the integer part.
    if (part == 0) f.scaling += pendingCommas;
    return f;
}

// Inserts a comma before each digit that leaves a multiple of three digits behind it, so "1234567"
// becomes "1,234,567".
QString Grouped(const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.append(u',');
        out.append(digits[i]);
    }
    return out;
}

// Formats a non-negative value by one numeric section; `negative` adds a leading "-" when
// anything but zeros is shown.
QString FormatNumber(double v, QStringView section, bool negative) {
    const NumericFormat f = ReadNumeric(section);
    // Percent and scaling change the value before it becomes digits, so "0%" shows 0.25 as "25%".
    v *= std::pow(100.0, f.percent);
    v /= std::pow(1000.0, f.scaling);
    Decimal d = DecimalOf(v);
    int exponentValue = 0;
    if (f.exponent) {
        // The mantissa has as many integer digits as places (at least one digit shown).
        const int leading = qMax(1, f.integerPlaces);
        // Zero keeps exponent 0, giving "0.00E+00".
        if (!d.digits.isEmpty()) {
            // Example with "0.00E+00": 1234.5 has digits "12345" with point 4, so exponentValue is
            // 3 and point is 1 (1.2345). That rounds to "123" and prints as "1.23E+03".
            exponentValue = d.point - leading;
            d.point = leading;
            RoundTo(d, f.fractionPlaces);
            if (d.point > leading) { // rounding carried into a new digit
                // Example: 9.996 rounds to "1" with point 2, so the exponent rises by one and the
                // output is "1.00E+01".
                ++exponentValue;
                d.point = leading;
            }
        }
    } else {
        RoundTo(d, f.fractionPlaces);
    }
    QString integer = IntegerDigits(d);
    while (integer.startsWith(u'0'))
        integer.remove(0, 1);
    // Pads to the "0" places: with "0.00" the value 0.5 shows "0.50", with "#.00" it shows ".50".
    if (integer.size() < f.integerZeros)
        integer.prepend(QString(f.integerZeros - integer.size(), u'0'));
    QString fraction = FractionDigits(d, f.fractionPlaces);
    // "0.0#" shows 1.5 as "1.5" but 1.25 as "1.25".
    while (fraction.size() > f.fractionZeros && fraction.endsWith(u'0'))
        fraction.chop(1);

    if (f.grouping) integer = Grouped(integer);
    // Exponent digits are padded to the count of "0" exponent places.
    QString exponentDigits = QString::number(std::abs(exponentValue));
    if (exponentDigits.size() < f.exponentZeros)
        exponentDigits.prepend(QString(f.exponentZeros - exponentDigits.size(), u'0'));

    // Integer places are filled from the right, the first taking the digits left over;
    // with thousands separators the digits are one block at the first place (literals
    // between the places are then dropped). The exponent's digits go to its first place.
    QString out;
    const qsizetype places = f.integerPlaces;
    qsizetype place = 0, fractionAt = 0;
    bool exponentWritten = false;
    for (const NumericToken& t : f.tokens) {
        switch (t.kind) {
        case NumericToken::Literal:
            // With grouping, integer-part literals print only before the first integer place or
            // after the last one.
            if (t.part != 0 || !f.grouping || place == 0 || place == places) out.append(t.text);
            break;
        case NumericToken::Point:
            out.append(u'.');
            break;
        case NumericToken::Exponent:
            // A negative exponent always shows "-". A positive exponent shows "+" only under "E+",
            // and nothing under "E-".
            out.append(t.text[0]);
            if (exponentValue < 0)
                out.append(u'-');
            else if (t.text[1] == u'+')
                out.append(u'+');
            break;
        case NumericToken::Digit:
            if (t.part == 0) {
                // from maps this place to a digit counted from the right. With integer "12345" and
                // three places, place 0 takes "123", then '4', then '5'. With "7" and "##0", the
                // first two places print nothing and the last prints '7'.
                const qsizetype from = integer.size() - (places - place);
                if (f.grouping) {
                    if (place == 0) out.append(integer);
                } else if (place == 0)
                    out.append(QStringView(integer).first(qMax<qsizetype>(0, from + 1)));
                else if (from >= 0)
                    out.append(integer[from]);
                ++place;
            } else if (t.part == 1) {
                // Fraction places past the trimmed fraction print nothing.
                if (fractionAt < fraction.size()) out.append(fraction[fractionAt]);
                ++fractionAt;
            } else if (!exponentWritten) {
                out.append(exponentDigits);
                exponentWritten = true;
            }
            break;
        }
    }
    // The sign uses the rounded digits, so -0.004 under "0.00" shows "0.00" without "-". The sign
    // goes before any literal.
    const bool allZero = d.digits.isEmpty();
    return negative && !allZero ? u'-' + out : out;
}

QString FormatNumberBySections(double x, const QStringList& sections) {
    // Negative values use section 1 without an added sign (its literals give any sign), or else
    // section 0 with "-". Zero uses section 2 when present. The zero test is on the unrounded
    // value, so 0.001 still uses section 0. Empty sections fall back to section 0.
    if (x < 0) {
        if (sections.size() > 1 && !sections[1].isEmpty())
            return FormatNumber(-x, sections[1], false);
        return FormatNumber(-x, sections[0], true);
    }
    if (x == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return FormatNumber(0, sections[2], false);
    return FormatNumber(x, sections[0], false);
}

// ---- Dates

constexpr qint64 kSecondsPerDay = 86400;
// Serial day 0; serial 1.5 is 1899-12-31 12:00.
const QDate kSerialZero(1899, 12, 30);

struct DateTime {
    QDate date;
    int seconds = 0; // of the day
};

std::optional<DateTime> FromSerial(double serial) {
    // Serials beyond 3,000,000 days are refused before QDate::addDays. The result must also land
    // in the years 100 to 9999.
    if (!std::isfinite(serial) || std::abs(serial) > 3.0e6) return std::nullopt;
    const double whole = std::trunc(serial);
    // The time of day is the fraction's magnitude, even for negative serials, so -1.25 is
    // 1899-12-29 06:00.
    qint64 seconds = qint64(std::llround(std::abs(serial - whole) * kSecondsPerDay));
    qint64 days = qint64(whole);
    // Rounding up to a full day moves one day away from serial zero; 0.9999999999 becomes day 1 at
    // 00:00.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        days += serial < 0 ? -1 : 1;
    }
    DateTime t{kSerialZero.addDays(days), int(seconds)};
    if (t.date.year() < 100 || t.date.year() > 9999) return std::nullopt;
    return t;
}

double ToSerial(const DateTime& t) {
    const double days = double(kSerialZero.daysTo(t.date));
    const double fraction = double(t.seconds) / kSecondsPerDay;
    // Mirrors FromSerial: 1899-12-29 06:00 gives -1.25 again.
    return days < 0 ? days - fraction : days + fraction;
}

// Reads whole numbers separated as the pattern says: "Y/M/D", "Y-M-D", "Y年M月D日",
// "H:M[:S]", a date and a time separated by blanks.
std::optional<DateTime> ParseDateTime(const QString& value) {
    // The whole text, after num::NarrowDigits and trimming, must be consumed; anything left over
    // fails.
    const QString text = num::NarrowDigits(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    // Reads at most maxDigits ASCII digits into out, and returns false when there are none.
    const auto number = [&](int maxDigits, int& out) {
        const qsizetype start = i;
        out = 0;
        while (i < text.size() && i - start < maxDigits && text[i].isDigit() &&
               text[i].unicode() < 0x80)
            out = out * 10 + (text[i++].unicode() - u'0');
        return i > start;
    };
    DateTime t{kSerialZero, 0};
    int a = 0, b = 0, c = 0;
    const qsizetype firstStart = i;
    if (!number(4, a)) return std::nullopt;
    const qsizetype firstDigits = i - firstStart;
    if (i < text.size() && (text[i] == u'/' || text[i] == u'-' || text[i] == u'年')) {
        const QChar sep = text[i++];
        const QChar second = sep == u'年' ? u'月' : sep;
        // The second separator must match the first, with "月" after "年".
        if (!number(2, b) || i >= text.size() || text[i] != second) return std::nullopt;
        ++i;
        if (!number(2, c)) return std::nullopt;
        if (sep == u'年') {
            if (i >= text.size() || text[i] != u'日') return std::nullopt;
            ++i;
        }
        int year = a;
        // With one or two year digits, 0-29 go to the 2000s and 30-99 to the 1900s: "24/5/1" is
        // 2024-05-01 and "95-1-2" is 1995-01-02.
        if (firstDigits <= 2) year += a < 30 ? 2000 : 1900;
        t.date = QDate(year, b, c);
        // Invalid days such as 2023/2/30 fail, and so do years below 100 such as "0099/1/1".
        if (!t.date.isValid() || year < 100) return std::nullopt;
        while (i < text.size() && text[i] == u' ')
            ++i;
        // A date alone keeps seconds 0; otherwise blanks lead to the hour.
        if (i == text.size()) return t;
        if (!number(2, a)) return std::nullopt;
    }
    // A time: a is its hour.
    if (i >= text.size() || text[i] != u':') return std::nullopt;
    ++i;
    if (!number(2, b)) return std::nullopt;
    c = 0;
    if (i < text.size() && text[i] == u':') {
        ++i;
        if (!number(2, c)) return std::nullopt;
    }
    // Hours above 23 fail, and so do minutes or seconds above 59.
    if (i != text.size() || a > 23 || b > 59 || c > 59) return std::nullopt;
    t.seconds = a * 3600 + b * 60 + c;
    return t;
}

// Indexed by WeekdayIndex, with Sunday first.
constexpr std::array<std::u16string_view, 7> kWeekdayShort{u"日", u"月", u"火", u"水",
                                                           u"木", u"金", u"土"};
constexpr std::array<std::u16string_view, 7> kWeekdayLong{
    u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"};

struct Era {
    QDate start;
    std::u16string_view name;
    char16_t letter;
};
// The newest era comes first, so EraOf returns the latest era that began on or before the date.
// Dates before 1868-09-08 have no era.
const Era kEras[] = {
    {QDate(2019, 5, 1), u"令和", u'R'},   {QDate(1989, 1, 8), u"平成", u'H'},
    {QDate(1926, 12, 25), u"昭和", u'S'}, {QDate(1912, 7, 30), u"大正", u'T'},
    {QDate(1868, 9, 8), u"明治", u'M'},
};
const Era* EraOf(QDate date) {
    for (const Era& era : kEras)
        if (date >= era.start) return &era;
    return nullptr;
}

// Sunday is 0.
int WeekdayIndex(QDate date) {
    // QDate counts Monday as 1 through Sunday as 7, so % 7 maps Sunday to 0.
    return date.dayOfWeek() % 7;
}

QString Padded(int n, int width) {
    // Numbers wider than width are not cut.
    return QStringLiteral("%1").arg(n, width, 10, QChar(u'0'));
}

QString ShortDate(const DateTime& t) {
    return Padded(t.date.year(), 4) + u'/' + Padded(t.date.month(), 2) + u'/' +
           Padded(t.date.day(), 2);
}
QString LongDate(const DateTime& t) {
    return QString::number(t.date.year()) + u'年' + QString::number(t.date.month()) + u'月' +
           QString::number(t.date.day()) + u'日';
}
QString LongTime(const DateTime& t) {
    // The hour is not padded, giving for example 9:05:07.
    return QString::number(t.seconds / 3600) + u':' + Padded(t.seconds / 60 % 60, 2) + u':' +
           Padded(t.seconds % 60, 2);
}
QString GeneralDate(const DateTime& t) {
    // A date on serial zero shows only the time, and midnight shows only the date.
    if (t.date == kSerialZero) return LongTime(t);
    if (t.seconds == 0) return ShortDate(t);
    return ShortDate(t) + u' ' + LongTime(t);
}

qsizetype RunLength(QStringView text, qsizetype at) {
    // Counts repeats of the letter at `at` regardless of case, so "yYyy" gives 4.
    const QChar c = text[at].toLower();
    qsizetype n = 1;
    while (at + n < text.size() && text[at + n].toLower() == c)
        ++n;
    return n;
}

QString FormatDate(const DateTime& t, QStringView format) {
    // The 12-hour clock applies to the whole format when any am/pm marker appears anywhere in it,
    // quoted text included.
    const bool twelveHours = format.contains(u"am/pm", Qt::CaseInsensitive) ||
                             format.contains(u"a/p", Qt::CaseInsensitive) ||
                             format.contains(u"ampm", Qt::CaseInsensitive);
    const int hour = t.seconds / 3600;
    const int minute = t.seconds / 60 % 60;
    const int second = t.seconds % 60;
    // Under the 12-hour clock, hour 0 shows as 12 and hour 13 as 1.
    const int shownHour = twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    QString out;
    // True while the last token was the hours, with only ":" or blanks since. While it holds, "m"
    // and "mm" mean minutes: "h:mm" shows minutes, while "yyyy/mm" shows the month.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        const char16_t lower = c.toLower().unicode();
        if (c == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out.append(format.sliced(i + 1, stop - i - 1));
            // An unclosed quote takes the rest of the format. Quoted text and escapes skip the
            // afterHour update below.
            i = stop + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < format.size()) out.append(format[i + 1]);
            i += 2;
            continue;
        }
        if (StartsWithFolded(format, i, u"am/pm")) {
            // The case of the first letter chooses between "AM" and "am".
            const bool upper = format[i].isUpper();
            out.append(hour < 12 ? (upper ? u"AM" : u"am") : (upper ? u"PM" : u"pm"));
            i += 5;
            continue;
        }
        if (StartsWithFolded(format, i, u"a/p")) {
            const bool upper = format[i].isUpper();
            out.append(QChar(hour < 12 ? (upper ? u'A' : u'a') : (upper ? u'P' : u'p')));
            i += 3;
            continue;
        }
        if (StartsWithFolded(format, i, u"ampm")) {
            out.append(hour < 12 ? u"午前" : u"午後");
            i += 4;
            continue;
        }
        // A case may consume fewer letters than the run by setting n, and the rest is read as a
        // new token: "yyyyy" is the four-digit year followed by the day of the year.
        qsizetype n = RunLength(format, i);
        bool hourToken = false;
        switch (lower) {
        case u'y':
            // Four or more "y" give the year, two or three give its last two digits, and one gives
            // the day of the year.
            if (n >= 4) {
                out.append(Padded(t.date.year(), 4));
                n = 4;
            } else if (n >= 2) {
                out.append(Padded(t.date.year() % 100, 2));
                n = 2;
            } else
                out.append(QString::number(t.date.dayOfYear()));
            break;
        case u'm':
            // Three or more "m" are always the month: "mmm" is the bare month number and "mmmm"
            // adds "月".
            if (n <= 2 && afterHour) {
                out.append(n == 2 ? Padded(minute, 2) : QString::number(minute));
            } else if (n >= 4) {
                out.append(QString::number(t.date.month()) + u'月');
                n = 4;
            } else if (n == 3) {
                out.append(QString::number(t.date.month()));
            } else
                out.append(n == 2 ? Padded(t.date.month(), 2) : QString::number(t.date.month()));
            break;
        case u'd':
            // Runs of "d": 1 is the day, 2 the padded day, 3 the short weekday, 4 the long
            // weekday, 5 ShortDate, and 6 or more LongDate (consuming six letters).
            n = qMin<qsizetype>(n, 6);
            switch (n) {
            case 1:
                out.append(QString::number(t.date.day()));
                break;
            case 2:
                out.append(Padded(t.date.day(), 2));
                break;
            case 3:
                out.append(kWeekdayShort[size_t(WeekdayIndex(t.date))]);
                break;
            case 4:
                out.append(kWeekdayLong[size_t(WeekdayIndex(t.date))]);
                break;
            case 5:
                out.append(ShortDate(t));
                break;
            default:
                out.append(LongDate(t));
                break;
            }
            break;
        case u'a':
            // Three "a" show the short weekday and four or more the long one; shorter runs are
            // copied as text.
            if (n >= 4) {
                out.append(kWeekdayLong[size_t(WeekdayIndex(t.date))]);
                n = 4;
            } else if (n == 3)
                out.append(kWeekdayShort[size_t(WeekdayIndex(t.date))]);
            else
                out.append(format.sliced(i, n));
            break;
        case u'w':
            // Two or more "w" give the week of the year; a single "w" gives the weekday, 1 for
            // Sunday through 7.
            if (n >= 2) {
                // The week of 1 January is week 1; weeks start on Sunday.
                const int first = WeekdayIndex(QDate(t.date.year(), 1, 1));
                // Example: when 1 January is a Saturday (6), 2 January gives (1 + 6) / 7 + 1 = 2.
                out.append(QString::number((t.date.dayOfYear() - 1 + first) / 7 + 1));
                n = 2;
            } else
                out.append(QString::number(WeekdayIndex(t.date) + 1));
            break;
        case u'q':
            out.append(QString::number((t.date.month() - 1) / 3 + 1));
            // One "q" per token, so "qq" prints the quarter twice.
            n = 1;
            break;
        case u'h':
            out.append(n >= 2 ? Padded(shownHour, 2) : QString::number(shownHour));
            // "hhh" prints the padded hours, then reads the third "h" as a new hour token.
            n = qMin<qsizetype>(n, 2);
            hourToken = true;
            break;
        case u'n':
            out.append(n >= 2 ? Padded(minute, 2) : QString::number(minute));
            n = qMin<qsizetype>(n, 2);
            break;
        case u's':
            out.append(n >= 2 ? Padded(second, 2) : QString::number(second));
            n = qMin<qsizetype>(n, 2);
            break;
        case u't':
            // Five or more "t" show LongTime; shorter runs are copied as text.
            if (n >= 5) {
                out.append(LongTime(t));
                n = 5;
            } else
                out.append(format.sliced(i, n));
            break;
        case u'c':
            out.append(GeneralDate(t));
            n = 1;
            break;
        case u'g':
        case u'e': {
            const Era* era = EraOf(t.date);
            // "g" shows the era letter, the era name's first character, or its full name. "e"
            // shows the year within the era, padded under "ee".
            n = qMin<qsizetype>(n, lower == u'g' ? 3 : 2);
            if (!era) {
                // Before the first era, "e" shows the Gregorian year and "g" shows nothing.
                if (lower == u'e') out.append(QString::number(t.date.year()));
                break;
            }
            if (lower == u'e') {
                // The era's first calendar year counts as 1, so 2024 in the era begun in 2019 is
                // 6.
                const int year = t.date.year() - era->start.year() + 1;
                out.append(n == 2 ? Padded(year, 2) : QString::number(year));
            } else if (n == 1)
                out.append(QChar(era->letter));
            else if (n == 2)
                out.append(QChar(era->name[0]));
            else
                out.append(QStringView(era->name.data(), qsizetype(era->name.size())));
            break;
        }
        default:
            // Any other character, digits and ":" included, is copied alone.
            out.append(c);
            n = 1;
            break;
        }
        // "m" right after an hour (a ":" or blank between) is the minutes.
        if (hourToken)
            afterHour = true;
        else if (lower != u':' && lower != u' ')
            afterHour = false;
        i += n;
    }
    return out;
}

// ---- Texts

QString FormatText(const QString& value, const QStringList& sections) {
    // An empty value uses section 1 when there is one.
    const QString section = value.isEmpty() && sections.size() > 1 ? sections[1] : sections[0];
    // "<" and ">" cancel each other and the last one wins; "!" fills the places from the left.
    bool lower = false, upper = false, leftToRight = false;
    struct Piece {
        bool placeholder;
        bool blank; // "@": a blank when no character is left
        QString text;
    };
    std::vector<Piece> pieces;
    int places = 0;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            pieces.push_back({false, false, section.sliced(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'\\') {
            if (i + 1 < section.size()) pieces.push_back({false, false, section.sliced(++i, 1)});
        } else if (c == u'<') {
            lower = true;
            upper = false;
        } else if (c == u'>') {
            upper = true;
            lower = false;
        } else if (c == u'!') {
            leftToRight = true;
        } else if (c == u'@' || c == u'&') {
            // "&" prints nothing when no character is left for it.
            pieces.push_back({true, c == u'@', QString()});
            ++places;
        } else {
            pieces.push_back({false, false, QString(c)});
        }
    }
    const QString text = lower ? value.toLower() : upper ? value.toUpper() : value;
    if (places == 0) {
        // No places: the literals, then the text.
        QString out;
        for (const Piece& p : pieces)
            out.append(p.text);
        // With no places the literals come first, so "-" with "ab" gives "-ab".
        return out + text;
    }
    // Characters are placed from the right (from the left with "!"); those left over go
    // before the first place (after the last).
    const qsizetype extra = qMax<qsizetype>(0, text.size() - places);
    const qsizetype blanksBefore = leftToRight ? 0 : qMax<qsizetype>(0, places - text.size());
    QString out;
    qsizetype next = 0; // next character of the text
    int place = 0;
    for (const Piece& p : pieces) {
        if (!p.placeholder) {
            out.append(p.text);
            continue;
        }
        if (place == 0 && !leftToRight) {
            out.append(QStringView(text).first(extra));
            next = extra;
        }
        // With "!" the empty places are the last ones, so "!@@@@" with "ab" gives "ab  ".
        const bool empty = leftToRight ? next >= text.size() : place < blanksBefore;
        if (empty) {
            if (p.blank) out.append(u' ');
        } else
            out.append(text[next++]);
        ++place;
        // With "!" the left-over characters follow the last place.
        if (place == places && leftToRight) out.append(QStringView(text).sliced(next));
    }
    return out;
}

// ---- Named formats

std::optional<QString> NamedFormat(const QString& value, const QString& format) {
    // A value that is not a number passes through the numeric and yes/no formats unchanged.
    const auto number = num::ParseNumber(value);
    const auto named = [&](std::u16string_view name) {
        return QStringView(format).compare(QStringView(name.data(), qsizetype(name.size())),
                                           Qt::CaseInsensitive) == 0;
    };
    const auto yesNo = [&](const char16_t* yes, const char16_t* no) {
        // Any non-zero number gives the first word.
        return number ? QString::fromUtf16(*number != 0 ? yes : no) : value;
    };
    if (named(u"General Number")) return number ? num::NumberToText(*number) : value;
    // The escaped "\" prints a literal backslash before the grouped integer.
    if (named(u"Currency"))
        return number ? FormatNumberBySections(*number, {QStringLiteral("\\\\#,##0")}) : value;
    if (named(u"Fixed"))
        return number ? FormatNumberBySections(*number, {QStringLiteral("0.00")}) : value;
    if (named(u"Standard"))
        return number ? FormatNumberBySections(*number, {QStringLiteral("#,##0.00")}) : value;
    if (named(u"Percent"))
        return number ? FormatNumberBySections(*number, {QStringLiteral("0.00%")}) : value;
    if (named(u"Scientific"))
        return number ? FormatNumberBySections(*number, {QStringLiteral("0.00E+00")}) : value;
    if (named(u"Yes/No")) return yesNo(u"Yes", u"No");
    if (named(u"True/False")) return yesNo(u"True", u"False");
    if (named(u"On/Off")) return yesNo(u"On", u"Off");
    // Date names map to patterns for FormatDate. "Medium Time" uses the 12-hour clock with 午前/午後.
    static const std::pair<std::u16string_view, const char16_t*> kDates[] = {
        {u"General Date", u"c"},   {u"Long Date", u"dddddd"}, {u"Medium Date", u"yy-mm-dd"},
        {u"Short Date", u"ddddd"}, {u"Long Time", u"ttttt"},  {u"Medium Time", u"hh:nn AMPM"},
        {u"Short Time", u"hh:nn"},
    };
    for (const auto& [name, pattern] : kDates) {
        if (!named(name)) continue;
        std::optional<DateTime> t = number ? FromSerial(*number) : ParseDateTime(value);
        if (!t) {
            // A number outside the serial range gives no result; a text that is not a date comes
            // back unchanged.
            if (number) return std::nullopt;
            return value;
        }
        return FormatDate(*t, QStringView(pattern));
    }
    return value;
}

bool IsNamedFormat(const QString& format) {
    static const char16_t* const kNames[] = {
        u"General Number", u"Currency",     u"Fixed",       u"Standard",
        u"Percent",        u"Scientific",   u"Yes/No",      u"True/False",
        u"On/Off",         u"General Date", u"Long Date",   u"Medium Date",
        u"Short Date",     u"Long Time",    u"Medium Time", u"Short Time"};
    // A case-insensitive full match against the same names that NamedFormat handles.
    for (const char16_t* name : kNames)
        if (QStringView(format).compare(QStringView(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

std::optional<QString> FormatValue(const QString& value, const QString& format) {
    // An empty format returns the value as given.
    if (format.isEmpty()) return value;
    if (IsNamedFormat(format)) return NamedFormat(value, format);
    const QStringList sections = Sections(format);
    // Only the first section decides the kinds, and a date format uses only that section.
    const FormatKinds kinds = KindsOf(sections[0]);
    const auto number = num::ParseNumber(value);
    if (number) {
        // A number under a date format is read as a serial; one out of range gives no result.
        if (kinds.date && !kinds.digits) {
            const auto t = FromSerial(*number);
            if (!t) return std::nullopt;
            return FormatDate(*t, sections[0]);
        }
        // Text placeholders alone format the original text, not the parsed number.
        if (kinds.text && !kinds.digits) return FormatText(value, sections);
        return FormatNumberBySections(*number, sections);
    }
    if (const auto t = ParseDateTime(value)) {
        if (kinds.date) return FormatDate(*t, sections[0]);
        // A date under a numeric format is shown as its serial number.
        if (kinds.digits) return FormatNumberBySections(ToSerial(*t), sections);
    }
    // A text that is no number and no date keeps its form under a numeric or date format.
    if (!kinds.text && (kinds.digits || kinds.date)) return value;
    // Text formats, and formats with no placeholders at all, go to FormatText for a value that is
    // not a number.
    return FormatText(value, sections);
}

} // namespace kvs
