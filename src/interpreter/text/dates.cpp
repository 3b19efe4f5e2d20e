/*
 * Reads dates and times written in era, kanji or numeric forms into a Moment, which is a date plus
 * seconds since midnight. It also formats moments through a letter-run format code, and adds or
 * counts calendar units. ParseMoment reads a date from the start of the text with ReadDate and
 * reads whatever follows with ReadTime; a time alone gets ZeroDate. FloorDiv carries negative
 * amounts into the previous day, month or week. InRange bounds the dates that parsing,
 * MomentFromParts and AddUnits give back.
 */
#include "text/dates.h"

#include "text/numerics.h"

#include <QRegularExpression>

#include <array>
#include <cstdlib>

namespace kvs::dates {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kSecondsPerDay = 86400;

// Division rounding toward minus infinity.
constexpr qint64 FloorDiv(qint64 a, qint64 b) {
    // C++ division truncates toward zero, so one is subtracted when there is a remainder and the
    // signs differ: FloorDiv(-1, 12) is -1, where -1 / 12 is 0.
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

struct Era {
    QDate start;
    QStringView name;   // "平成"
    QStringView letter; // "H"
};

// The eras from their first days, oldest first.
const std::array<Era, 5>& Eras() {
    // The table must stay oldest first, because EraOf keeps the last era that has started.
    static const std::array<Era, 5> eras = {{
        {QDate(1868, 1, 1), u"明治", u"M"},
        {QDate(1912, 7, 30), u"大正", u"T"},
        {QDate(1926, 12, 25), u"昭和", u"S"},
        {QDate(1989, 1, 8), u"平成", u"H"},
        {QDate(2019, 5, 1), u"令和", u"R"},
    }};
    return eras;
}

const Era* EraOf(const QDate& date) {
    // Example: 2019-04-30 falls in 平成 and 2019-05-01 in 令和; a date before 1868-01-01 has no era.
    const Era* found = nullptr;
    for (const Era& era : Eras())
        if (era.start <= date) found = &era;
    return found;
}

// The first year of an era named by its name or letter (any case); 0 when none.
int EraFirstYear(QStringView name) {
    // Full names must match exactly and only the letters ignore case, so h and H both give 1989.
    for (const Era& era : Eras())
        if (name == era.name || name.compare(era.letter, Qt::CaseInsensitive) == 0)
            return era.start.year();
    return 0;
}

// A year as written: one or two digits are windowed to 1930-2029.
int WindowedYear(const QString& digits) {
    const int year = digits.toInt();
    // More than two digits are taken literally, so 0024 is the year 24; 24 becomes 2024 and 30
    // becomes 1930.
    if (digits.size() > 2) return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

std::optional<QDate> ValidDate(int year, int month, int day) {
    const QDate date(year, month, day);
    if (!date.isValid() || !InRange(date)) return std::nullopt;
    return date;
}

// The date at the start of the text and how many characters it takes.
struct DatePart {
    QDate date;
    qsizetype length = 0;
};

// Tries the era, kanji, three-number and two-number forms in that order. The first pattern that
// matches decides, and an impossible date in it gives nothing instead of trying a later form. Each
// pattern must end at whitespace or at the end of the text.
std::optional<DatePart> ReadDate(const QString& t, int currentYear) {
    static const QRegularExpression kEra(
        u"^(明治|大正|昭和|平成|令和|[MTSHRmtshr])\\s*(\\d{1,2}|元)\\s*(?:年\\s*(\\d{1,2})\\s*"
        u"月\\s*"
        u"(\\d{1,2})\\s*日|[/.\\-](\\d{1,2})[/.\\-](\\d{1,2}))(?=\\s|$)"_s);
    static const QRegularExpression kKanji(
        u"^(?:(\\d{1,4})\\s*年\\s*)?(\\d{1,2})\\s*月(?:\\s*(\\d{1,2})\\s*日)?(?=\\s|$)"_s);
    // The backreference makes both separators the same: 2024/1/5 matches, 2024/1-5 does not.
    static const QRegularExpression kThree(
        u"^(\\d{1,4})([/.\\-])(\\d{1,2})\\2(\\d{1,4})(?=\\s|$)"_s);
    static const QRegularExpression kTwo(u"^(\\d{1,4})[/\\-](\\d{1,4})(?=\\s|$)"_s);

    const auto found = [](const QRegularExpressionMatch& m,
                          std::optional<QDate> date) -> std::optional<DatePart> {
        if (!date) return std::nullopt;
        // The length of the whole match lets ParseMoment cut the date off and read a time from the
        // rest.
        return DatePart{*date, m.capturedLength(0)};
    };
    if (const auto m = kEra.match(t); m.hasMatch()) {
        const int first = EraFirstYear(m.captured(1));
        // 元 counts as year 1. Example: 平成元年1月8日 gives 1989 + 1 - 1 = 1989, January 8; H31/4/30
        // gives 1989 + 30 = 2019, April 30.
        const int year = m.captured(2) == u"元" ? 1 : m.captured(2).toInt();
        const bool kanji = m.capturedLength(3) > 0;
        return found(m, ValidDate(first + year - 1, m.captured(kanji ? 3 : 5).toInt(),
                                  m.captured(kanji ? 4 : 6).toInt()));
    }
    if (const auto m = kKanji.match(t); m.hasMatch()) {
        const bool hasYear = m.capturedLength(1) > 0;
        const bool hasDay = m.capturedLength(3) > 0;
        // A month alone, as in 5月, is no date; 5月3日 takes the current year, and 2024年5月 takes the
        // first day.
        if (!hasYear && !hasDay) return std::nullopt;
        return found(m, ValidDate(hasYear ? WindowedYear(m.captured(1)) : currentYear,
                                  m.captured(2).toInt(), hasDay ? m.captured(3).toInt() : 1));
    }
    // Example: 1/5/2024 reads as year 2024, month 1, day 5.
    if (const auto m = kThree.match(t); m.hasMatch()) {
        // Year first, unless only the last number can be a year: 1/5/2024.
        if (m.capturedLength(1) <= 2 && m.capturedLength(4) > 2)
            return found(
                m, ValidDate(m.captured(4).toInt(), m.captured(1).toInt(), m.captured(3).toInt()));
        // Here the first number is longer than two digits as well, so 2024/1/2024 is no date;
        // otherwise 24.1.5 gives 2024-01-05.
        if (m.capturedLength(4) > 2) return std::nullopt;
        return found(m, ValidDate(WindowedYear(m.captured(1)), m.captured(3).toInt(),
                                  m.captured(4).toInt()));
    }
    // Example: 1/5 is January 5 of the current year. 13/5 makes no month and day, so it reads as
    // May 1, 2013. 2024/5 is May 1, 2024.
    if (const auto m = kTwo.match(t); m.hasMatch()) {
        // A month and a day of this year when they make one, else a year and a month.
        if (m.capturedLength(1) <= 2 && m.capturedLength(2) <= 2)
            if (const auto date =
                    ValidDate(currentYear, m.captured(1).toInt(), m.captured(2).toInt()))
                return found(m, date);
        // A last number longer than two digits, as in 5/2024, is no date.
        if (m.capturedLength(2) > 2) return std::nullopt;
        return found(m, ValidDate(WindowedYear(m.captured(1)), m.captured(2).toInt(), 1));
    }
    return std::nullopt;
}

// A time filling the whole text, as seconds.
std::optional<int> ReadTime(const QString& t) {
    // A time with colons takes 午前 or 午後 before it, or AM, PM, A or P after it in any case, but not
    // both.
    static const QRegularExpression kColons(
        u"^(午前|午後)?\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM|A|P)?$"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kKanji(
        u"^(午前|午後)?\\s*(\\d{1,2})\\s*時(?:\\s*(\\d{1,2})\\s*分(?:\\s*(\\d{1,2})\\s*秒)?)?$"_s);
    QRegularExpressionMatch m = kColons.match(t);
    QString half;
    if (m.hasMatch()) {
        half = m.captured(5).toUpper();
        if (!m.captured(1).isEmpty()) {
            if (!half.isEmpty()) return std::nullopt;
            // The prefix becomes the same A or P letter that a suffix gives, so one rule below
            // handles both.
            half = m.captured(1) == u"午前" ? u"A"_s : u"P"_s;
        }
    } else {
        m = kKanji.match(t);
        if (!m.hasMatch()) return std::nullopt;
        if (!m.captured(1).isEmpty()) half = m.captured(1) == u"午前" ? u"A"_s : u"P"_s;
    }
    int hour = m.captured(2).toInt();
    const int minute = m.captured(3).toInt();
    const int second = m.captured(4).toInt();
    if (!half.isEmpty()) {
        // With a half-day marker the hour must be from 0 to 12: 12 AM becomes 0, 12 PM stays 12,
        // and 3 PM becomes 15.
        if (hour > 12) return std::nullopt;
        hour %= 12;
        if (half.startsWith(u'P')) hour += 12;
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // Example: 13:05:09 gives 46800 + 300 + 9 = 47109 seconds.
    return hour * 3600 + minute * 60 + second;
}

QString TwoDigits(qint64 n) {
    return QString::number(n).rightJustified(2, u'0');
}

// The week of the year: the first holds 1 January, weeks start on Sunday.
qint64 WeekOfYear(const QDate& date) {
    // Julian day 0 is a Monday, so JD + 1 is a multiple of 7 on each Sunday and the floor steps
    // there. Example: 2024-01-01 is in week 1 and Sunday 2024-01-07 in week 2.
    const auto sundayWeek = [](const QDate& d) { return FloorDiv(d.toJulianDay() + 1, 7); };
    return sundayWeek(date) - sundayWeek(QDate(date.year(), 1, 1)) + 1;
}

// How many times `c` repeats from position i (ignoring case).
qsizetype RunLength(QStringView f, qsizetype i) {
    const QChar c = f[i].toLower();
    qsizetype n = 1;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}

// Whether a minute token rather than a month: "m" after an hour, or before a second.
bool NextTokenIsSecond(QStringView f, qsizetype from) {
    // Skips separators and digits until the next letter, quote or backslash. After mm in mm:ss it
    // meets s and gives true; in mm/dd it meets d and gives false.
    for (qsizetype k = from; k < f.size(); ++k) {
        const QChar c = f[k].toLower();
        if (c == u's') return true;
        if (c.isLetter() || c == u'"' || c == u'\\') return false;
    }
    return false;
}

} // namespace

// The date of a moment that holds only a time; ParseMoment gives it and MomentText prints such a
// moment as its time alone.
QDate ZeroDate() {
    return QDate(1899, 12, 30);
}

bool InRange(const QDate& date) {
    return date.isValid() && date >= QDate(100, 1, 1) && date <= QDate(9999, 12, 31);
}

std::optional<Moment> ParseMoment(QStringView text, int currentYear) {
    // A text that starts with a date must hold nothing after it but a time, and is not tried again
    // as a time alone. Example: 2024/1/5 3:04 PM gives 2024-01-05 at 54240 seconds.
    const QString t = num::NarrowDigits(text).trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (const auto date = ReadDate(t, currentYear)) {
        const QString rest = t.mid(date->length).trimmed();
        if (rest.isEmpty()) return Moment{date->date, 0};
        const auto time = ReadTime(rest);
        if (!time) return std::nullopt;
        return Moment{date->date, *time};
    }
    const auto time = ReadTime(t);
    if (!time) return std::nullopt;
    return Moment{ZeroDate(), *time};
}

QString DateText(const QDate& date) {
    return QString::number(date.year()).rightJustified(4, u'0') + u'/' + TwoDigits(date.month()) +
           u'/' + TwoDigits(date.day());
}

QString TimeText(int seconds) {
    // Hours are not padded: 47109 gives 13:05:09 and 3600 gives 1:00:00.
    return QString::number(seconds / 3600) + u':' + TwoDigits(seconds / 60 % 60) + u':' +
           TwoDigits(seconds % 60);
}

QString DateAndTimeText(const Moment& moment) {
    return DateText(moment.date) + u' ' + TimeText(moment.seconds);
}

QString MomentText(const Moment& moment) {
    if (moment.date == ZeroDate()) return TimeText(moment.seconds);
    if (moment.seconds == 0) return DateText(moment.date);
    return DateAndTimeText(moment);
}

std::optional<Moment> MomentFromParts(qint64 year, qint64 month, qint64 day, qint64 hour,
                                      qint64 minute, qint64 second) {
    constexpr qint64 kLimit = 1'000'000'000;
    // Keeping every part within a billion keeps hour * 3600 and the sums below well inside qint64.
    for (const qint64 part : {year, month, day, hour, minute, second})
        if (part < -kLimit || part > kLimit) return std::nullopt;
    // Years from 0 to 99 are windowed as written two-digit years are: 24 gives 2024 and 75 gives
    // 1975.
    if (year >= 0 && year < 100) year += year < 30 ? 2000 : 1900;
    // Extra or missing months carry into the year: month 14 of 2024 becomes February 2025, and
    // month 0 becomes December of the year before.
    year += FloorDiv(month - 1, 12);
    month -= FloorDiv(month - 1, 12) * 12;
    if (year < 1 || year > 99999) return std::nullopt;
    const qint64 seconds = hour * 3600 + minute * 60 + second;
    // Days and the whole days held in the seconds are added to the first of the month. So day 0 is
    // the last day of the month before, and second -1 is 23:59:59 of the day before.
    const QDate date =
        QDate(int(year), int(month), 1).addDays(day - 1 + FloorDiv(seconds, kSecondsPerDay));
    if (!InRange(date)) return std::nullopt;
    return Moment{date, int(seconds - FloorDiv(seconds, kSecondsPerDay) * kSecondsPerDay)};
}

std::optional<Unit> UnitFromCode(QStringView code) {
    // Codes match exactly, case included: m is a month, n a minute, y a day of the year, w a
    // weekday and ww a week.
    static constexpr std::pair<std::u16string_view, Unit> kCodes[] = {
        {u"yyyy", Unit::Year}, {u"q", Unit::Quarter}, {u"m", Unit::Month}, {u"y", Unit::DayOfYear},
        {u"d", Unit::Day},     {u"w", Unit::Weekday}, {u"ww", Unit::Week}, {u"h", Unit::Hour},
        {u"n", Unit::Minute},  {u"s", Unit::Second}};
    for (const auto& [name, unit] : kCodes)
        if (code == QStringView(name)) return unit;
    return std::nullopt;
}

// Years and months go through QDate and keep the time of day; QDate moves a day the target month
// lacks to its last day. Smaller units become seconds that carry into days: 23:00 plus two hours
// is 90000 seconds, which is 1:00:00 the next day.
std::optional<Moment> AddUnits(const Moment& moment, Unit unit, qint64 amount) {
    // Past these amounts every result is out of range, and below them nothing overflows.
    constexpr qint64 kMaxMonths = 200'000;
    constexpr qint64 kMaxDays = 4'000'000;
    Moment out = moment;
    const auto addMonths = [&](qint64 months) {
        if (months < -kMaxMonths || months > kMaxMonths) return false;
        out.date = moment.date.addMonths(int(months));
        return true;
    };
    const auto addSeconds = [&](qint64 count, qint64 size) {
        // Because size is at most one day, this bound keeps count * size near 3e16, far inside
        // qint64.
        if (count < -kMaxDays * kSecondsPerDay || count > kMaxDays * kSecondsPerDay) return false;
        const qint64 total = moment.seconds + count * size;
        const qint64 days = FloorDiv(total, kSecondsPerDay);
        out.date = moment.date.addDays(days);
        out.seconds = int(total - days * kSecondsPerDay);
        return true;
    };
    bool ok = false;
    switch (unit) {
    case Unit::Year:
        ok = amount >= -kMaxMonths && amount <= kMaxMonths;
        if (ok) out.date = moment.date.addYears(int(amount));
        break;
    case Unit::Quarter:
        ok = amount >= -kMaxMonths && amount <= kMaxMonths && addMonths(amount * 3);
        break;
    case Unit::Month:
        ok = addMonths(amount);
        break;
    case Unit::DayOfYear:
    case Unit::Day:
    case Unit::Weekday:
        ok = addSeconds(amount, kSecondsPerDay);
        break;
    case Unit::Week:
        // The amount is checked before it is multiplied by 7, as quarters are checked before
        // tripling.
        ok = amount >= -kMaxDays && amount <= kMaxDays && addSeconds(amount * 7, kSecondsPerDay);
        break;
    case Unit::Hour:
        ok = addSeconds(amount, 3600);
        break;
    case Unit::Minute:
        ok = addSeconds(amount, 60);
        break;
    case Unit::Second:
        ok = addSeconds(amount, 1);
        break;
    }
    // The result is refused when it leaves years 100 to 9999, even if the addition itself worked.
    if (!ok || !InRange(out.date)) return std::nullopt;
    return out;
}

// Counts the calendar boundaries crossed, not the whole units that have passed. For example,
// 2023-12-31 to 2024-01-01 is one year, and 10:59:59 to 11:00:00 is one hour. The result is
// negative when to comes first.
qint64 CountBoundaries(Unit unit, const Moment& from, const Moment& to) {
    const qint64 days = to.date.toJulianDay() - from.date.toJulianDay();
    const auto instant = [](const Moment& m) {
        return m.date.toJulianDay() * kSecondsPerDay + m.seconds;
    };
    const auto crossed = [&](qint64 size) {
        return FloorDiv(instant(to), size) - FloorDiv(instant(from), size);
    };
    const auto quarter = [](const QDate& d) { return qint64(d.year()) * 4 + (d.month() - 1) / 3; };
    const auto month = [](const QDate& d) { return qint64(d.year()) * 12 + d.month(); };
    switch (unit) {
    case Unit::Year:
        return to.date.year() - from.date.year();
    case Unit::Quarter:
        return quarter(to.date) - quarter(from.date);
    case Unit::Month:
        return month(to.date) - month(from.date);
    case Unit::DayOfYear:
    case Unit::Day:
        return days;
    case Unit::Weekday:
        // Plain division truncates toward zero, so -8 days gives -1, the negative of what 8 days
        // gives.
        return days / 7;
    case Unit::Week:
        return FloorDiv(to.date.toJulianDay() + 1, 7) - FloorDiv(from.date.toJulianDay() + 1, 7);
    case Unit::Hour:
        return crossed(3600);
    case Unit::Minute:
        return crossed(60);
    case Unit::Second:
        return crossed(1);
    }
    return 0;
}

int WeekdayNumber(const QDate& date) {
    // Qt numbers Monday 1 to Sunday 7; this gives Sunday 1, Monday 2 and Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

QString WeekdayName(int weekday, bool shortName) {
    static constexpr std::u16string_view kNames = u"日月火水木金土";
    if (weekday < 1 || weekday > 7) return QString();
    const QString name = QChar(kNames[size_t(weekday - 1)]);
    return shortName ? name : name + u"曜日"_s;
}

// Walks the format once, taking each run of one letter in any case as a token. Quoted text and the
// character after a backslash are copied as they stand. afterHour makes the m in h:mm a minute,
// while the m in yyyy/m stays a month.
QString FormatMoment(const Moment& moment, QStringView f) {
    const QDate& date = moment.date;
    const int hour = moment.seconds / 3600;
    const int minute = moment.seconds / 60 % 60;
    const int second = moment.seconds % 60;
    // The markers are looked for anywhere in the format, so h shows 1 to 12 even when the marker
    // comes after it: hour 0 shows 12 and hour 13 shows 1.
    const bool twelveHour = f.contains(u"am/pm", Qt::CaseInsensitive) ||
                            f.contains(u"a/p", Qt::CaseInsensitive) ||
                            f.contains(u"ampm", Qt::CaseInsensitive);
    const int shownHour = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    const Era* era = EraOf(date);
    // Example: 2019-05-01 is year 1 of 令和; before the first era the plain year is used.
    const int eraYear = era ? date.year() - era->start.year() + 1 : date.year();

    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    const auto number = [&](qint64 n, qsizetype width) {
        out += width > 1 ? TwoDigits(n) : QString::number(n);
    };
    while (i < f.size()) {
        const QChar c = f[i];
        const char16_t lower = c.toLower().unicode();
        if (c == u'"') {
            const qsizetype close = f.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? f.size() : close;
            out += f.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < f.size()) out += f[i + 1];
            i += 2;
            continue;
        }
        if (lower == u'a') {
            // The half-day markers, before the weekday tokens "aaa" and "aaaa".
            static constexpr std::u16string_view kMarkers[] = {u"am/pm", u"a/p", u"ampm"};
            bool marker = false;
            for (const std::u16string_view m : kMarkers) {
                const QStringView written = f.mid(i, qsizetype(m.size()));
                if (written.compare(QStringView(m), Qt::CaseInsensitive) != 0) continue;
                const bool pm = hour >= 12;
                if (m == u"ampm") {
                    out += pm ? u"午後"_s : u"午前"_s;
                } else {
                    // "AM/PM" and "A/P" as written: the case of the text chosen.
                    const qsizetype slash = written.indexOf(u'/');
                    // Example: at 15:00, AM/PM gives PM, am/pm gives pm, A/P gives P and ampm
                    // gives 午後.
                    out += pm ? written.mid(slash + 1) : written.left(slash);
                }
                i += written.size();
                marker = true;
                break;
            }
            if (marker) continue;
        }
        const qsizetype run = RunLength(f, i);
        qsizetype used = run;
        bool hourToken = false;
        switch (lower) {
        case u'd':
            // d and dd are the day; ddd and dddd are the short and long weekday; ddddd is the date
            // as DateText gives it. Six or more take six characters for the kanji date, so a
            // seventh d starts again as a day.
            if (run <= 2)
                number(date.day(), run);
            else if (run <= 4)
                out += WeekdayName(WeekdayNumber(date), run == 3);
            else if (run == 5)
                out += DateText(date);
            else {
                used = 6;
                out += QString::number(date.year()) + u'年' + QString::number(date.month()) +
                       u'月' + QString::number(date.day()) + u'日';
            }
            break;
        // Reached only when no half-day marker matched: aaa and aaaa are weekdays, and other runs
        // of a are copied.
        case u'a':
            if (run == 3 || run == 4)
                out += WeekdayName(WeekdayNumber(date), run == 3);
            else
                out += f.mid(i, run);
            break;
        case u'w':
            // w is the weekday number and ww the week of the year; longer runs are read two
            // characters at a time.
            used = std::min<qsizetype>(run, 2);
            out += QString::number(used == 1 ? WeekdayNumber(date) : WeekOfYear(date));
            break;
        // m and mm are minutes after an hour or before a second. Otherwise m, mm and mmm are the
        // month, only mm padded, and four or more give the month with 月.
        case u'm':
            if (run <= 2 && (afterHour || NextTokenIsSecond(f, i + run)))
                number(minute, run);
            else if (run <= 3)
                number(date.month(), run == 2 ? 2 : 1);
            else
                out += QString::number(date.month()) + u'月';
            break;
        case u'o':
            if (run == 4)
                out += QString::number(date.month()) + u'月';
            else
                out += f.mid(i, run);
            break;
        case u'q':
            used = 1;
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case u'y':
            // yyyy and longer take four characters and yy or yyy take two, so yyyyy ends with a
            // day of the year; a lone y is that day number.
            if (run >= 4) {
                used = 4;
                out += QString::number(date.year()).rightJustified(4, u'0');
            } else if (run >= 2) {
                used = 2;
                out += TwoDigits(date.year() % 100);
            } else {
                out += QString::number(date.dayOfYear());
            }
            break;
        case u'g':
            used = std::min<qsizetype>(run, 3);
            // g is the era letter, gg the first character of its name and ggg the name; before the
            // first era they give nothing.
            if (era) out += used == 1 ? era->letter : used == 2 ? era->name.left(1) : era->name;
            break;
        case u'e':
            used = std::min<qsizetype>(run, 2);
            number(eraYear, used);
            break;
        case u'h':
            used = std::min<qsizetype>(run, 2);
            number(shownHour, used);
            hourToken = true;
            break;
        case u'n':
            used = std::min<qsizetype>(run, 2);
            number(minute, used);
            break;
        case u's':
            used = std::min<qsizetype>(run, 2);
            number(second, used);
            break;
        // Only ttttt means the time; other runs of t are copied.
        case u't':
            if (run == 5)
                out += TimeText(moment.seconds);
            else
                out += f.mid(i, run);
            break;
        case u'c':
            used = 1;
            out += MomentText(moment);
            break;
        default:
            // Separators and any other character stand for themselves.
            used = 1;
            out += c;
            // A separator keeps afterHour, so h:mm still shows minutes; a letter with no token
            // clears it.
            afterHour = afterHour && !c.isLetter();
            i += used;
            continue;
        }
        // Every token clears afterHour except an hour, which sets it.
        afterHour = hourToken;
        i += used;
    }
    return out;
}

} // namespace kvs::dates
