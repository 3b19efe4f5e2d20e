// Formatting a value by a format text ("書式"): the format is read by this module alone,
// never handed to printf or strftime.
//
// A format has up to four sections separated by ";". What it does depends on the value:
// - A number (or a date and time given as its serial number) with a numeric format:
//   "0" a digit or 0, "#" a digit or nothing, "." the decimal point, "," thousands
//   separators (between digit placeholders) or a division by 1000 (right before the point or
//   at the end), "%" times 100, "E+" "E-" "e+" "e-" the exponent form. Sections: positive;
//   negative (written without its sign); zero.
// - A date and time (a text such as 2024/1/5 13:45:00, or a number as the serial number
//   of days since 1899/12/30) with date and time parts: yyyy yy y(day of year) m mm mmm
//   mmmm d dd ddd dddd ddddd(short date) dddddd(long date) aaa aaaa(weekday) w(weekday
//   number, Sunday 1) ww(week of the year, the week of 1 January is the first) q h hh n nn
//   s ss ttttt(time) c(date and time) AM/PM am/pm A/P a/p AMPM g gg ggg e ee(era and its
//   year); "m" right after an hour is the minutes.
// - A text with "@" (a character or a blank), "&" (a character or nothing), "<" (lower
//   case), ">" (upper case) and "!" (fill from the left). Sections: text; empty text.
// Text in double quotes and a character after "\" are written as they are, as are
// characters that mean nothing. Named formats: General Number, Currency, Fixed, Standard,
// Percent, Scientific, Yes/No, True/False, On/Off, General Date, Long Date, Medium Date,
// Short Date, Long Time, Medium Time, Short Time.
#pragma once

#include <QString>
#include <optional>

namespace kvs {

// The value formatted; nothing when a date is asked of a number outside the years 100 to
// 9999. An empty format gives the value unchanged.
std::optional<QString> FormatValue(const QString& value, const QString& format);

} // namespace kvs
