// The date and time functions: the clock ("今", "日付", "時間", "タイマー"), the parts of a
// date ("年" ... "秒", "曜日", "曜日名"), date arithmetic ("日付計算", "日付差") and the
// date and time parts of a text ("日付形式", "時間形式"). Dates are read and written by the
// date module (text/dates.h); this file adds the clock and the language's unit words.
#include "functions/function_handlers.h"
#include "text/dates.h"
#include "text/numerics.h"

#include <QDateTime>

#include <cmath>
#include <string_view>

namespace kvs {
namespace {

using namespace Qt::Literals::StringLiterals;

dates::Moment Now() {
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date(), now.time().msecsSinceStartOfDay() / 1000};
}

// A date argument read; nothing (reported) when the text is no date or time.
std::optional<dates::Moment> ReadMoment(Kvs& kvs, const QString& text) {
    if (auto moment = dates::ParseMoment(text, QDate::currentDate().year())) return moment;
    kvs.ReportError(msg::kSpecifyCorrectly, kIconWarning, u"日付"_s);
    return std::nullopt;
}

// The date the whole argument gives, or now when there is none.
std::optional<dates::Moment> MomentOrNow(Kvs& kvs, const QString& args) {
    if (TrimBlanks(args).isEmpty()) return Now();
    return ReadMoment(kvs, kvs.EvaluateValue(args));
}

// The unit of the arithmetic: a unit word, else the text in lower case as a unit code.
// "週" counts weeks for "日付差" only. Nothing (reported) for an unknown unit.
std::optional<dates::Unit> ReadUnit(Kvs& kvs, const QString& text, bool weeks) {
    static constexpr std::pair<std::u16string_view, std::u16string_view> kWords[] = {
        {u"年", u"yyyy"}, {u"月", u"m"}, {u"日", u"d"},
        {u"時", u"h"},    {u"分", u"n"}, {u"秒", u"s"}};
    const QString word = TrimBlanks(text);
    QString code = word.toLower();
    for (const auto& [name, unit] : kWords)
        if (word == QStringView(name))
            code = QString::fromUtf16(unit.data(), qsizetype(unit.size()));
    if (weeks && word == u"週") code = u"ww"_s;
    if (const auto unit = dates::UnitFromCode(code)) return unit;
    kvs.ReportError(msg::kSpecifyCorrectly, kIconWarning, u"単位"_s);
    return std::nullopt;
}

// ---- The clock

// "今": now, or the date and time of six parts (year, month, day, hour, minute, second),
// parts past their range carrying over.
void FnNow(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    if (TrimBlanks(args).isEmpty()) {
        result = dates::MomentText(Now());
        return;
    }
    const QStringList v = kvs.SplitCallArguments(args, true);
    qint64 parts[6] = {};
    for (int i = 0; i < 6; ++i) {
        const auto value = num::ParseNumber(v.value(i));
        if (!value) continue;
        const auto n = num::ToInt16(*value);
        if (!n) {
            kvs.OverflowRaised = true;
            return;
        }
        parts[i] = *n;
    }
    const auto moment =
        dates::MomentFromParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    if (!moment) {
        kvs.ReportError(msg::kFunctionNumberInvalid, kIconWarning);
        return;
    }
    result = dates::DateAndTimeText(*moment);
}

void FnToday(QString& result, const QString&, Kvs&, const EntryData&) {
    result = dates::DateText(QDate::currentDate());
}

void FnTimeNow(QString& result, const QString&, Kvs&, const EntryData&) {
    result = dates::TimeText(Now().seconds);
}

// "タイマー": seconds since midnight, to single precision.
void FnTimer(QString& result, const QString&, Kvs&, const EntryData&) {
    result = num::SingleToText(float(QTime::currentTime().msecsSinceStartOfDay() / 1000.0));
}

// ---- Parts of a date

enum class Part { Year, Month, Day, Hour, Minute, Second, Weekday, WeekdayName };

template <Part P>
void FnDatePart(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto m = MomentOrNow(kvs, args);
    if (!m) return;
    switch (P) {
    case Part::Year:
        result = QString::number(m->date.year());
        break;
    case Part::Month:
        result = QString::number(m->date.month());
        break;
    case Part::Day:
        result = QString::number(m->date.day());
        break;
    case Part::Hour:
        result = QString::number(m->seconds / 3600);
        break;
    case Part::Minute:
        result = QString::number(m->seconds / 60 % 60);
        break;
    case Part::Second:
        result = QString::number(m->seconds % 60);
        break;
    case Part::Weekday:
        result = QString::number(dates::WeekdayNumber(m->date));
        break;
    case Part::WeekdayName:
        result = dates::WeekdayName(dates::WeekdayNumber(m->date));
        break;
    }
}

// ---- Arithmetic

// "日付計算" (unit, amount, date): the amount's whole part of units added.
void FnDateAdd(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const auto unit = ReadUnit(kvs, v.value(0), false);
    if (!unit) return;
    const auto from = ReadMoment(kvs, v.value(2));
    if (!from) return;
    const auto amount = num::ToInt64(std::trunc(num::ParseNumber(v.value(1)).value_or(0)));
    const auto moved = amount ? dates::AddUnits(*from, *unit, *amount) : std::nullopt;
    if (!moved) {
        kvs.ReportError(msg::kFunctionNumberInvalid, kIconWarning);
        return;
    }
    result = dates::MomentText(*moved);
}

// "日付差" (unit, date1, date2): the unit boundaries crossed from date1 to date2.
void FnDateDiff(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const auto unit = ReadUnit(kvs, v.value(0), true);
    if (!unit) return;
    const auto from = ReadMoment(kvs, v.value(1));
    if (!from) return;
    const auto to = ReadMoment(kvs, v.value(2));
    if (!to) return;
    result = QString::number(dates::CountBoundaries(*unit, *from, *to));
}

// "日付形式", "時間形式": the date part (the zero day for a time alone) and the time part.
template <bool kDate>
void FnMomentPart(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto m = ReadMoment(kvs, kvs.EvaluateValue(args));
    if (!m) return;
    result = dates::MomentText(kDate ? dates::Moment{m->date, 0}
                                     : dates::Moment{dates::ZeroDate(), m->seconds});
}

// clang-format off
constexpr FunctionRow kDateRows[] = {
    {u"今", 0, u"", FnNow},
    {u"日付", 0, u"", FnToday},
    {u"時間", 0, u"", FnTimeNow},
    {u"タイマー", 0, u"", FnTimer},
    {u"年", 0, u"", FnDatePart<Part::Year>},
    {u"月", 0, u"", FnDatePart<Part::Month>},
    {u"日", 0, u"", FnDatePart<Part::Day>},
    {u"時", 0, u"", FnDatePart<Part::Hour>},
    {u"分", 0, u"", FnDatePart<Part::Minute>},
    {u"秒", 0, u"", FnDatePart<Part::Second>},
    {u"曜日", 0, u"", FnDatePart<Part::Weekday>},
    {u"曜日名", 0, u"", FnDatePart<Part::WeekdayName>},
    {u"日付計算", 3, u"", FnDateAdd},
    {u"日付差", 3, u"", FnDateDiff},
    {u"日付形式", 1, u"", FnMomentPart<true>},
    {u"時間形式", 1, u"", FnMomentPart<false>},
};
// clang-format on

} // namespace

void RegisterDateFunctions(FunctionTable& table) {
    RegisterRows(table, kDateRows);
}

} // namespace kvs
