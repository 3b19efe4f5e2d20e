// Dates and times as the language keeps them: a moment is a calendar day and the seconds
// into it, written as text in the forms "2024/01/05", "9:05:03" and "2024/01/05 9:05:03".
// The day 1899/12/30 stands for "no date": a moment on it is a time alone, and a time read
// without a date falls on it. Days run from 100/01/01 to 9999/12/31.
//
// The calendar arithmetic (adding units, counting the boundaries crossed between two
// moments) and the format notation with its Japanese era and weekday tokens live here; the
// clock does not, so that everything here is a function of its arguments.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

namespace kvs::dates {

struct Moment {
    QDate date;
    int seconds = 0; // 0 ... 86399
    friend bool operator==(const Moment&, const Moment&) = default;
};

// The day that stands for "no date" (1899/12/30).
QDate ZeroDate();
// Whether a day lies in the range dates may take.
bool InRange(const QDate& date);

// Reads a date, a time, or a date, blanks and a time. Full-width digits and separators
// count as half-width. Dates: "2024/1/5", "2024-1-5", "2024.1.5", "2024年1月5日",
// "2024年1月" and "2024/1" (the first of the month), "1月5日" and "1/5" (in
// `currentYear`), "1/5/2024", eras "平成8年1月5日", "H8.1.5" ("元年" is year 1). A year of
// one or two digits is 2000-2029 for 0-29 and 1930-1999 for 30-99. Times: "9:05",
// "9:05:03", with "AM"/"PM" after or "午前"/"午後" before, "9時5分3秒", "9時5分", "9時".
// nullopt when the text is none of these or names no real day or time.
std::optional<Moment> ParseMoment(QStringView text, int currentYear);

// The text forms: the date alone when the time is midnight, the time alone on the zero
// day, else both with a blank between.
QString MomentText(const Moment& moment);
QString DateText(const QDate& date);           // "2024/01/05"
QString TimeText(int seconds);                 // "9:05:03"
QString DateAndTimeText(const Moment& moment); // always both

// A moment from its parts; parts past their range carry into the next larger part (month
// 13 is January of the next year, day 0 the last day of the month before, hour 25 one
// o'clock of the next day). Years 0-29 and 30-99 are windowed as when reading. nullopt
// when the result is outside the range of dates.
std::optional<Moment> MomentFromParts(qint64 year, qint64 month, qint64 day, qint64 hour,
                                      qint64 minute, qint64 second);

// Units of the arithmetic, by their codes: "yyyy" year, "q" quarter, "m" month, "y" day of
// the year, "d" day, "w" weekday, "ww" week, "h" hour, "n" minute, "s" second.
enum class Unit { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };
std::optional<Unit> UnitFromCode(QStringView code);

// The moment moved by `amount` units. Months, quarters and years keep the day of the month
// where the new month has it, else take its last day (1/31 plus one month is 2/29 or
// 2/28); days of the year and weekdays count as days. nullopt when the result is outside
// the range of dates.
std::optional<Moment> AddUnits(const Moment& moment, Unit unit, qint64 amount);

// The number of unit boundaries crossed from `from` to `to` (negative when `to` is earlier):
// new years, quarters, months, midnights, Sundays (for "ww"), hours, minutes, seconds. For
// "w" the whole weeks between the two days.
qint64 CountBoundaries(Unit unit, const Moment& from, const Moment& to);

// 1 for Sunday ... 7 for Saturday.
int WeekdayNumber(const QDate& date);
// "日曜日" ... "土曜日", or "日" ... "土" when short.
QString WeekdayName(int weekday, bool shortName = false);

// The moment written in the format notation. Date tokens: "d" "dd" (day), "ddd" "aaa"
// (short weekday name), "dddd" "aaaa" (weekday name), "ddddd" (short date), "dddddd"
// (long date "2024年1月5日"), "w" (weekday number), "ww" (week of the year, the first
// holding 1 January), "m" "mm" (month, or minute after an hour or before a second), "mmm"
// (month number), "mmmm" "oooo" ("1月"), "q" (quarter), "y" (day of the year), "yy" "yyyy"
// (year), "g" "gg" "ggg" (era: "H", "平", "平成"), "e" "ee" (year of the era). Time tokens:
// "h" "hh", "n" "nn", "s" "ss", "ttttt" (the time), "AM/PM" "am/pm" "A/P" "a/p" "AMPM"
// ("午前"/"午後"; each makes the hours run 1-12), "c" (the moment's text form). "/" and
// ":" are the separators; text in double quotes and a character after "\" are copied as
// they are, as is any other character.
QString FormatMoment(const Moment& moment, QStringView format);

} // namespace kvs::dates
